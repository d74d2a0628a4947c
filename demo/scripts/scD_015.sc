; サウェンイベント7：灯台の歌
.transition 0 * 40
.stage * ev_sawenn005.png 0 0
.message 3701 * * 祭りの夜、遠くの列車の窓から、灯台の光が見えたと手紙が来た。
