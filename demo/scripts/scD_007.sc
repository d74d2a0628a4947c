; サウェンイベント4：広場の歌
.transition 0 * 40
.stage * ev_sawenn004.png 0 0
.message 3401 * * 広場に、町の人たちが集まってきた。
.message 3402 * * サウェンの歌が、雪の広場に響いた。
