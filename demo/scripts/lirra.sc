; リラ・ルート（雪の丘）　―もっとも長いルート
.label start
#include common_start.sc
.set route = 4
.panel 10
.transition 1 rule_circle.png 30
.stage * bg_snowhill.png 0 0
.playBGM BGM_04.ogg
.effect Snow2 flake 60 4
.message 4001 * * 雪の丘の上に、少女がひとり立っていた。
.stage * bg_snowhill.png 0 0 st_lirra1_normal.png:[0,-60,20] 400,60
.message 4002 li0001.ogg @リラ 「……見えるの？\v　わたしが」
.stage * bg_snowhill.png 0 0 st_lirra1_normal.png 400
.message 4003 * レン 「見えるよ。\p君こそ、こんな夜中にどうして」
.message 4004 li0002.ogg リラ 「リラ。\v　雪の夜にしか、ここにいられないの」
.transition 0 * 30
.stage * ev_lirra001.png 0 0
.message 4005 * * リラの足元には、足跡がひとつもなかった。
.stage * ev_lirra002.png 0 0
.message 4006 li0003.ogg リラ 「十年前の冬、灯台が消えた夜に、\v\nわたしはここで迷子になったの」
;
; ── 記憶をたどる（全画面のパネル） ──
.panel 4
.transition 0 * 40
.stage * ev_lirra003.png 0 0
.message 4007 * * 次の夜も、その次の夜も、僕は丘へ通った。
.message 4007 * * リラは少しずつ、昔のことを話してくれた。
.message 4008 * * 灯台守だった父のこと。\p一緒に見た、最後の灯りのこと。
.stage * ev_lirra004.png 0 0
.message 4009 * * 丘の上の古い鐘。\p鳴らすと、遠くで海が答えた。
.stage * ev_lirra005a.png 0 0
.message 4010 * * 凍った湖に、星が映っていた。
.stage * ev_lirra005b.png 0 0
.message 4010 * * リラが手を伸ばすと、星がひとつ、湖の中で揺れた。
.panel 10
#include scE_007.sc
.setGlobal E_007 = 1
;
; ── 思い出さない方がいいこと ──
.pragma skip_disable
.transition 18 rule_wipe.png 30
.stage * ev_lirra006.png 0 0
.message 4011 li0004.ogg リラ 「レン。\v　わたし、本当はね――」
.pragma skip_enable
.stage * ev_lirra007.png 0 0
.message 4012 * * 言いかけた言葉は、風にさらわれた。
.stage * ev_lirra008.png 0 0
.message 4013 * * 丘の下から、町の灯りが一つずつ消えていく。
.shakeScreen x 6 -80
.message 4014 * * 雪が強くなる。\p\#A0C0FFこのままでは、リラが消えてしまう。\#FFFFFF
.stage * ev_lirra009.png 0 0
.message 4015 li0005.ogg リラ 「灯台に、灯を。\v\nそれだけが、わたしの帰り道なの」
#include scE_008.sc
.setGlobal E_008 = 1
;
; ── 祭りの夜（操作を止めて見せる） ──
.pragma disable_control
.stage * ev_lirra010a.png 0 0
.message 4016 * * 祭りの夜。\a
.wait 100
.stage * ev_lirra010b.png 0 0
.message 4017 * * 鍵を回す。\a
.wait 100
.stage * ev_lirra010c.png 0 0
.message 4018 * * 十年ぶりの光が、雪の丘を照らした。\a
.wait 150
.pragma enable_control
.stage * ev_lirra011.png 0 0
.message 4019 li0006.ogg リラ 「ありがとう、レン。\v\nやっと、帰れる」
.stage * ev_lirra012.png 0 0
.message 4020 * * 光の中で、リラは笑っていた。
.stage * ev_lirra013.png 0 0
.message 4021 * * 気がつくと、丘の上には僕ひとりだった。
.stage * ev_lirra014.png 0 0
.message 4022 * * 春が来て、丘の雪が溶けたころ。\p小さな足跡が、ひとつだけ残っていた。
.exec credits ending lirra
.playBGM *
.movie2 ed.mpg 800 600 ed_sound.ogg 44100 2 1
.message 4023 * * 【リラ・エンド　～雪の丘の灯り～】
.setGlobal clearLirra = 1
.end
