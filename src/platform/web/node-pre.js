// The headless runner under Node: the program's environment starts empty
// there, so the font folder is handed on from Node's.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  if (process.env.QUILLA_FONT_FOLDER) ENV['QUILLA_FONT_FOLDER'] = process.env.QUILLA_FONT_FOLDER;
});
