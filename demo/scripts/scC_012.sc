; トルマエイベント2：夕暮れの記録簿
.transition 0 * 40
.stage * ev_tolmae002.png 0 0
.message 2201 * * 記録簿には、十年分の「本日消灯」が並んでいた。
.message 2202 to0009.ogg トルマエ 「毎日、書いていました。\v\n灯らなかった日のことを」
