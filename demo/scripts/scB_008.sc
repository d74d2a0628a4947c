; オルイベント2：嵐のあと
.transition 0 * 40
.stage * ev_oru002.png 0 0
.message 1201 * * 気がつくと、二人ともずぶ濡れで倉庫の床に座り込んでいた。
.message 1202 or0007.ogg オル 「……あはは。\v　ひどい顔」
.message 1203 * レン 「お前もな」
