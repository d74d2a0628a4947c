; サウェンイベント5：海を見ながら
.transition 0 * 40
.stage * ev_sawenn004.png 0 0
.message 3501 sa0011.ogg サウェン 「ずっと旅をしてきたけど、\v\n帰りたい場所って、初めてかも」
