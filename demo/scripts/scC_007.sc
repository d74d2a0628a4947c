; トルマエイベント1：カンテラ
.transition 0 * 40
.stage * ev_tolmae001.png 0 0
.message 2101 * * トルマエは、小さなカンテラを大事そうに抱えていた。
.message 2102 to0008.ogg トルマエ 「これが、今の灯台の灯です。\v\n笑ってもいいですよ」
.message 2103 * レン 「笑わないよ」
