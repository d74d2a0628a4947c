; サウェンイベント6：列車
.transition 0 * 40
.stage * ev_sawenn005.png 0 0
.message 3601 * * 発車のベルが鳴る。
.message 3602 sa0012.ogg サウェン 「また来るよ。\v　今度は、歌を完成させて」
