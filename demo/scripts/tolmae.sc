; トルマエ・ルート（灯台）
#include common_start.sc
.set route = 2
.panel 10
.transition 12 * 60
.stage * bg_lighthouse_in.png 0 0 st_tolmae1_normal.png 400
.playBGM BGM_18.ogg
.message 2001 * * 灯台の下の灯りは、トルマエのカンテラだった。
.message 2002 to0001.ogg トルマエ 「祖母から聞いています。\v\nあなたが、灯台を見に来た人ですね」
.message 2003 * レン 「君は……フェルドラさんの孫？」
.message 2004 to0002.ogg トルマエ 「トルマエです。\v\n灯台守の見習い、でした。十年前までは」
.waitAnimation 0 1
#include scC_007.sc
.setGlobal C_007 = 1
;
; ── 灯台の窓辺（二枚重ねの前景） ──
.transition 13 * 60
.stage fg_window_a.png+fg_window_b.png bg_sea_day.png 0 0 st_tolmae1_normal.png 520
.message 2005 * * 窓枠越しに、冬の海が光っている。
.scrollFG 200 0 10
.message 2006 to0003.ogg トルマエ 「レンズは、ここから海へ光を投げるんです」
.endScroll 0
.frame frame_film.png
.overlay * ovl_sunset.png ovl_sunset.png
.screen * scr_glow.png scr_glow.png
.HSVfilter 0 -40 10 0 -20 0
.transition 14 * 60
.stage * bg_sea_day.png 0 0 st_tolmae1_smile.png 400
.message 2007 * * 夕日が、古い写真のように部屋を染めた。
.message 2008 to0004.ogg トルマエ 「……あなたといると、昔を思い出します」
#include scC_012.sc
.setGlobal C_012 = 1
;
; ── 回るレンズ ──
.overlay
.screen
.HSVfilter 0 0 0 0 0 0
.frame
.transition 15 * 60
.stage fg_lens.png bg_lighthouse_top.png 0 0
.rotateFG set 400 300 400 300 0 0 0 0
.rotateFG start 400 300 400 300 0 360 1 300
.message 2009 * * 割れたレンズの残りが、ゆっくりと回り始めた。
.rotateFG wait
.rotateBG start 400 300 400 300 0 10 0 50
.rotateBG end
.shakeScreen T 6 80
.message 2010 to0005.ogg トルマエ 「動いた……！\v\n十年ぶりに、レンズ台が動きました！」
#include scC_015.sc
.setGlobal C_015 = 1
;
; ── 祭りの前夜（カットイン） ──
.panel 5
.cutin load cutin_full.png
.stage * bg_sea_night.png 0 0 st_tolmae1_normal.png 400
.message 2011 * * 祭りの前夜。\p僕たちは最後の部品を取り付けた。
.cutin present cutin_full.png
.message 2012 * * ――その瞬間、窓の外に光が走った。
.cutin present
.cutin release cutin_full.png
.panel 6
.message 2013 to0006.ogg トルマエ 「明日、灯します。\v\nあなたと、二人で」
#include scC_017.sc
.setGlobal C_017 = 1
;
; ── エンディング ──
.panel 10
.playBGM BGM_19.ogg
.transition 18 rule_blinds.png 20
.stage * bg_lighthouse_top.png 0 0 st_tolmae1_smile.png 400
.message 2014 to0007.ogg トルマエ 「灯台守の仕事は、夜を見張ることです。\v\nでも、もう一人で見張らなくていいんですね」
.message 2015 * * 【トルマエ・エンド　～ふたりの灯台守～】
.setGlobal clearTolmae = 1
.end
