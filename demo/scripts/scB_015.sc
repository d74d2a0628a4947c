; オルイベント4：鍵
.transition 11 * 60
.stage * ev_oru004.png 0 0
.message 1401 * * 錆びた箱の底に、真鍮の鍵がひとつ。
.message 1402 or0009.ogg オル 「あった……！\v\n父さん、ちゃんと持っててくれたんだ」
.message 1403 * * オルは鍵を胸に抱いて、少しだけ泣いた。
