; サウェンイベント3：雨宿り
.transition 0 * 40
.stage * ev_sawenn003.png 0 0
.message 3301 * * 古い納屋で雨宿りをした。
.message 3302 sa0010.ogg サウェン 「ねえ、レン。\v　灯台に火が入ったら、私、行かなきゃ」
