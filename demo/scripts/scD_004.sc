; サウェンイベント1：待合室
.transition 0 * 40
.stage * ev_sawenn001.png 0 0
.message 3101 * * ストーブの前で、サウェンは即興の歌を歌ってくれた。
.message 3102 sa0008.ogg サウェン 「♪灯りのない町に、旅人がひとり――\v\nなんてね」
