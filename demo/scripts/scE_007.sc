; リライベント1：凍った湖
.transition 0 * 40
.stage * ev_lirra005a.png 0 0
.message 4101 li0007.ogg リラ 「星をつかまえたら、願いがかなうんだって」
.message 4102 * レン 「何を願うんだ？」
.message 4103 li0008.ogg リラ 「ないしょ。#1」
