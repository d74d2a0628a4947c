; リライベント2：帰り道
.transition 0 * 40
.stage * ev_lirra009.png 0 0
.message 4201 li0009.ogg リラ 「ねえ、レン。\v　忘れないでね」
.message 4202 * * 約束だよ、と彼女は小指を差し出した。
