; トルマエイベント4：前夜
.transition 0 * 40
.stage * ev_tolmae004.png 0 0
.message 2401 * * 二人並んで、暗い海を見下ろした。
.message 2402 to0011.ogg トルマエ 「怖くないです。\v\nあなたが、隣にいるから」
