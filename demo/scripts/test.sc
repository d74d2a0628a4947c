; クイラ・ベレトン　―灯台守の冬―　プロローグ
; 全ルートの入口。最後の選択肢で四つのルートへ分かれる。
.pragma clear_local_variables
.pragma skip_enable
.set route = 0
.set day = 1
.setGlobal demoVersion = 1
#include common_start.sc
;
; ── オープニングムービー ──
.panel 0
.playBGM *
.movie 0 op.mpg 800 600 1
.if movieInterrupted == 1 skipped_op
.set openingSeen = 1
.label skipped_op
.setGlobal A_001 = 1
;
; ── 列車の中 ──
.transition 0 * 30
.stage * bg_train.png 0 0
.playBGM BGM_02.ogg 2 2 80
.effect Snow
.panel 10
.message 1 * * 窓の外を、雪が流れていく。\p白い野原、黒い林、また白い野原。
.message 2 * * 十年ぶりに帰る町の名前を、僕は小さく口の中で繰り返した。
.message 3 * * ――ベレトン。\w\w\w海と、灯{とう}台{だい}と、冬しかない町。
.playSE se_train.ogg t 2 2
.message 4 * 車掌 次は、終点ベレトン。\nお忘れ物のないよう、ご注意ください。
.playSE * f 0 20
;
; ── 駅前・踏切 ──
.transition 3 * 60
.stage * bg_station.png 0 0
.effect Crossing
.message 5 * * 改札を出ると、踏切の警報が鳴っていた。
.message 6 * * 赤い光が、雪の上で交互に瞬いている。\p昔と、何も変わっていない。
.effect fadeout
.wait 60
; The signal goes quiet but keeps blinking until the next stage takes it away.
.effect end
.playVoice mi0001.ogg
.transition 1 rule_circle.png 40
.stage * bg_station.png 0 0 st_mina1_normal.png 400
.message 7 mi0002.ogg ミーナ 「お兄ちゃん！\v　おかえりなさい！」
.message 8 * レン 「ミーナ……大きくなったな」
.message 9 mi0003.ogg ミーナ 「もう十四だよ。#0\nお兄ちゃんがいない間に、背もこんなに伸びたんだから」
.stage * bg_station.png 0 0 st_mina1_smile.png 400
.message 10 * * 妹は得意げに胸を張った。\p頬が、寒さで赤い。
.stage * bg_snowfield.png 0 0 bg_tree.png 160 st_mina1_smile.png 520
.message 29 mi0006.ogg ミーナ 「ほら、駅前のもみの木。\v\nお兄ちゃんが植えたの、覚えてる？」
;
; ── 町の通り（横スクロールのパノラマ） ──
.transition 17 * 80
.stage * bg_panorama.png 0 0
.playBGM BGM_03.ogg
.panel 3
.message 11 * * 海沿いの通りを歩く。
.hscroll 800 20
.message 12 * * 港、市場、小さな教会。\p町は、雪に沈んだように静かだった。
.endScroll 1
.message 13 mi0004.ogg ミーナ 「ねえ、お兄ちゃん。\n七日後の\#FFD080灯{あか}り祭{まつ}り\#FFFFFF、覚えてる？」
.message 14 * レン 「ああ。灯台に火を入れる祭りだろ」
.message 15 mi0005.ogg ミーナ 「……今年は、できないかもしれないんだって」
.panel 10
;
; ── 灯台（縦スクロール） ──
.transition 16 * 60
.stage * bg_tower_tall.png 0 600
.playBGM BGM_04.ogg 1 2 100
.message 16 * * 岬の先に、灯台が立っている。
.vscroll 0 -6
.message 17 * * 見上げると、てっぺんのランプ室は暗いままだった。\p十年前のあの冬から、一度も灯っていない。
.endScroll 0
;
; ── 灯台守フェルドラ ──
.transition 2 * 40
.stage * bg_lighthouse_in.png 0 0 b_st_feldra1_akire.png 400
.message 18 fe0001.ogg フェルドラ 「帰ってきたと思ったら、いきなり灯台見物かい。\v\n相変わらずだね、坊や」
.message 19 * レン 「フェルドラさん……。灯台、どうして灯らないんですか」
.stage * bg_lighthouse_in.png 0 0 st_feldra1_normal.png 400
.message 20 fe0002.ogg フェルドラ 「レンズが割れた。\p灯{ひ}を入れる鍵も、どこかへ消えた。\pそして何より――\+灯{ひ}を守る者が、もういない\-」
.message 21 fe0003.ogg フェルドラ 「祭りまで七日。\p誰かが灯台守を継がなきゃ、この町の冬は明けないよ」
.shakeScreen V 4 60
.message 22 * * 古い床が、風に軋んだ。
;
; ── 夜・四つの灯り ──
.playBGM BGM_05.ogg
.transition 8 * 50
.stage * bg_sea_night.png 0 0
.effect Snow2 flake 80 5
.message 23 * * その夜。\p眠れずに窓を開けると、町のあちこちに小さな灯りが見えた。
.message 24 * * 港の方に、ひとつ。\n灯台の下に、ひとつ。\n駅の方に、ひとつ。\nそして、雪の丘に――ひとつ。
.message 25 * * 誰かが、僕を呼んでいる気がした。
.effect Snow2 flake 30 5
.pragma monologue
.message 26 * * （このメッセージは読み飛ばされる独白です）
.message 27 * * （ここも読み飛ばされます）
.pragma monologue_end
.message 28 * * どこへ行こう。
;
; ── 回想（全画面のページ。バックログで一行ずつ読み返せる） ──
.panel 2
.message 30 * * 十年前の冬、灯台の火は一晩じゅう海を照らしていた。
.message 30 * * 父はランプ室で、ガラスを磨きながら歌っていた。
.message 30 * レン 「灯りって、どうして回るの？」
.message 30 * 父 「遠くの船に、ここにいるよって知らせるためさ」
.message 31 * * その夜、嵐が来た。\p朝になっても、父は戻らなかった。\p灯台の火は、それきり消えたままだ。
.message 32 * * ……雪の音で、我に返る。
.panel 10
.select 港の灯りへ:toOru 灯台の灯りへ:toTolmae 駅の灯りへ:toSawenn 雪の丘の灯りへ:toLirra
.goto toOru
;
.label toOru
.effect end
.set route = 1
.chain oru.sc
.label toTolmae
.effect end
.set route = 2
.chain tolmae.sc
.label toSawenn
.effect end
.set route = 3
.chain sawenn.sc
.label toLirra
.effect end
.set route = 4
.chain lirra.sc#start
