; サウェンイベント2：雪蛍
.transition 0 * 40
.stage * ev_sawenn002.png 0 0
.message 3201 * * 手のひらに、ひとつの光がとまった。
.message 3202 sa0009.ogg サウェン 「あったかい……」
