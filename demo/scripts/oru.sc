; オル・ルート（港）
#include common_start.sc
.set route = 1
.panel 1
.transition 4 * 60
.stage * bg_harbor.png 0 0
.playBGM BGM_01.ogg
.playSE se_wave.ogg t 2 2
.message 1001 * * 港の灯りは、古い倉庫の窓から漏れていた。
.stage * bg_harbor.png 0 0 st_oru1_normal.png 400
.message 1002 or0001.ogg オル=？？？ 「……誰？\v　こんな夜中に」
.message 1003 * レン 「オル、か？」
.stage * bg_harbor.png 0 0 st_oru1_smile.png 400
.message 1004 or0002.ogg オル 「レン！？\v　うそ、ほんとにレンだ！\n帰ってくるなら言ってよ、もう！」
.message 1005 * * 幼なじみのオルは、昔と同じ勢いで僕の肩を叩いた。
#include scB_004.sc
.setGlobal B_004 = 1
;
; ── 嵐の夜 ──
.playSE * f 0 30
.transition 5 * 60
.stage * bg_harbor.png 0 0 st_oru1_normal.png 400
.effect Rain
.playSE2 se_storm.ogg[80,20] t 2 2
.message 1006 * * 三日目の夜、港に嵐が来た。
.shakeScreen H 8 80
.message 1007 or0003.ogg オル 「船が流される！\v　レン、ロープ持って！」
.shakeScreen Z 6 60
.message 1008 * * 波が岸壁を越える。\p僕たちは夢中でロープを引いた。
.shakeScreen x 8 -100
.message 1009 * * 足元が揺れる。\p倉庫の屋根が、悲鳴のような音を立てた。
.shakeScreen O 6 60
.effect fadeout
.playSE2 * f 0 40
#include scB_008.sc
.setGlobal B_008 = 1
;
; ── 朝の港 ──
.transition 6 * 60
.stage * bg_harbor_dawn.png 0 0
.scroll 0 0 10
.message 1010 * * 嵐が去ると、港は嘘のように静かだった。
.effect Cutin cutin_oru.png 200 -300
.message 1011 * * 朝日の中で、オルが手を振っている。
.effect
#include scB_011.sc
.setGlobal B_011 = 1
.transition 7 * 60
.stage * bg_harbor_dawn.png 0 0 st_oru1_smile.png 400
.scrollAcc 0 0 -200
.message 1012 or0004.ogg オル 「ねえレン。\v\n灯台の鍵、うちの倉庫にあるかもしれないんだ」
.message 1013 * レン 「本当か！？」
#include scB_015.sc
.setGlobal B_015 = 1
;
; ── エンディング ──
.playBGM BGM_06.ogg 1 4 100
.transition 1 rule_wipe.png 30
.stage * ev_oru004.png 0 0
.message 1014 * * 祭りの夜。\p灯台のてっぺんで、十年ぶりの光が海を照らした。
.message 1015 or0005.ogg オル 「ね、レン。\v\n来年も、その次も――ずっと、ここにいてよね」
.message 1016 * * 【オル・エンド　～港の灯り～】
.setGlobal clearOru = 1
.setGlobal route0Plays = route0Plays + 1
.playBGM * 0 100
.waitBGM 100
.end
