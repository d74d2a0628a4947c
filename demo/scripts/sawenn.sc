; サウェン・ルート（駅）
#include common_start.sc
.set route = 3
.panel 10
.transition 0 * 50
.stage * bg_station.png 0 0 st_sawenn1_normal.png 400
.playBGM BGM_11.ogg:BGM_12.ogg
.message 3001 * * 駅の待合室で、旅人がギターを弾いていた。
.message 3002 sa0001.ogg サウェン 「やあ、こんばんは！\v\n終電はもう行っちゃったよ？」
.message 3003 * レン 「君は……この町の人じゃないね」
.message 3004 sa0002.ogg サウェン 「サウェン。\v　旅の歌うたい。\n灯り祭りの歌を探しに来たんだ」
#include scD_004.sc
.setGlobal D_004 = 1
;
; ── 蛍の森 ──
.transition 0 * 50
.stage * bg_forest_night.png 0 0
.effect Firefly hotaru 30 400
.message 3005 * * 冬なのに、森には蛍のような光が舞っていた。
.message 3006 sa0003.ogg サウェン 「雪蛍っていうんだって。\v\n灯台が暗い冬にだけ、出てくるんだ」
.effect Firefly hotaru 10 400
#include scD_005.sc
.setGlobal D_005 = 1
.effect fadeout
;
; ── 吹雪 ──
.transition 0 * 50
.stage * bg_snowfield.png 0 0
.effect SnowH
.message 3007 * * 帰り道、横殴りの雪になった。
.effect Snow2H flake 60 6
.message 3008 sa0004.ogg サウェン 「わあ、前が見えない！」
.effect Snow2HR flake 60 6
.message 3009 * * 風向きが変わる。\p雪が、逆から吹きつけてきた。
.effect RainH
.message 3010 * * 雪はいつの間にか、冷たい雨に変わっていた。
.shakeScreen R 5 60
.message 3021 * #レン （……寒い。\w\wでも、不思議と嫌じゃない）
.effect
#include scD_006.sc
.setGlobal D_006 = 1
;
; ── 花びらの歌 ──
.transition 0 * 50
.stage * bg_town_day.png 0 0 st_sawenn1_smile.png 400
.effect Sakura
.message 3011 sa0005.ogg サウェン 「この歌、春の歌なんだ。\v\n冬の町で歌うのは、ちょっと変かな」
.effect end
#include scD_007.sc
.setGlobal D_007 = 1
;
; ── 時間の流れ ──
.panel 2
.stage * bg_sea_day.png 0 0
.effect CrossFade bg_sea_day.png:bg_sea_dusk.png:bg_sea_night.png 8 4
.message 3012 * * 昼が夕方になり、
.message 3012 * * 夕方が夜になる。
.message 3013 * * 二人で、ずっと海を見ていた。
.effect CrossFade2 bg_sea_dusk.png:bg_sea_night.png 16 4
.setTimer 0
.message 3014 * * 時間が、ゆっくりと溶けていく。
.waitTimer 200
.effect
#include scD_009.sc
.setGlobal D_009 = 1
;
; ── 海沿いの道（パノラマ） ──
.panel 1 0 -
.stage * bg_panorama.png 0 0 st_sawenn1_normal.png 400
.effect WScroll bg_panorama.png 800 20
.message 3015 * * 列車の窓から見る海岸が、流れていく。
.effect WScroll2 bg_panorama.png 600 10
.message 3016 sa0006.ogg サウェン 「次の町へ行く前に、もう一度だけ歌わせて」
.stage fg_snow_front.png bg_panorama.png 0 0 st_sawenn1_normal.png 400
.effect WScroll3 bg_panorama.png 600 300 20
.message 3017 * * 雪の前景が揺れる。
.effect
.wscroll 800 10
.message 3018 * * 景色は、どこまでも続いていた。\p\c窓に映る自分の顔が、少しだけ笑っていた。
.endScroll 1
#include scD_013.sc
.setGlobal D_013 = 1
;
; ── エンディング ──
.panel 10 8
.playBGM BGM_09.ogg
.waitBGM 50
#include scD_015.sc
.setGlobal D_015 = 1
.message 3019 sa0007.ogg サウェン 「灯台の光って、歌みたいだね。\v\n遠くの誰かに、ここにいるよって伝えるんだ」
.message 3020 * * 【サウェン・エンド　～灯りの歌～】
.setGlobal clearSawenn = 1
.end
