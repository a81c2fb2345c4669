// The page's side of Kelvo in the browser: it shows the state the engine
// publishes (web_main.cpp) and sends the controls' commands to it. Nothing
// here decides what a control does; the engine carries every command out as
// the window does.
'use strict';

// PageCommand's order in src/web/page_dialog.h.
const Command = {
  go: 0, stop: 1, nextDrawing: 2, resetOrSkip: 3, clockToggle: 4,
  numberEdited: 5, numberLeft: 6, menuCommand: 7, resize: 8,
};

// The next-drawing button's icon for each drawing of each view.
const drawingIcons = {
  set: [130, 129, 137, 138, 142, 145],
  parquet: [130, 129, 137, 146, 147, 148],
};

const controls = {
  next: document.getElementById('next'),
  go: document.getElementById('go'),
  stop: document.getElementById('stop'),
  reset: document.getElementById('reset'),
  number: document.getElementById('number'),
  clock: document.getElementById('clock'),
};
// The window's control ids, whose names and tips the engine gives.
const controlIds = { next: 4, go: 3, stop: 1007, reset: 1003, number: 1002, clock: 1005 };

const canvas = document.getElementById('picture');
const context = canvas.getContext('2d');
const caption = document.getElementById('caption');
const errorLine = document.getElementById('error');
const sizeBox = document.getElementById('size');
const menuItems = document.getElementById('menu-items');

let engine = null;
// The engine publishes its first description as version 1.
let stateVersion = 0;
let state = null;
let menuKey = '';

function send(command, value = 0, text = '') {
  if (engine === null) return;
  engine.ccall('kelvo_page_command', null, ['number', 'number', 'string'], [command, value, text]);
}

function setImage(button, id) {
  const image = button.querySelector('img');
  const source = `icons/${id}.png`;
  if (image.getAttribute('src') !== source) image.setAttribute('src', source);
}

function showMenu(items) {
  // Rebuilt only when an item changed, so that the keyboard focus stays.
  const key = JSON.stringify(items);
  if (key === menuKey) return;
  const focused = document.activeElement && document.activeElement.dataset
    ? document.activeElement.dataset.command : undefined;
  menuKey = key;
  menuItems.replaceChildren();
  let group = 0;
  for (const item of items) {
    if (item.separator) {
      if (menuItems.childElementCount > 0) menuItems.append(document.createElement('hr'));
      group += 1;
      continue;
    }
    const text = item.text.replace(/&/g, '');
    if (item.disabled && !item.grayed) {
      // A header: cannot be chosen, but reads as normal text.
      const header = document.createElement('p');
      header.className = 'header';
      header.textContent = text;
      menuItems.append(header);
      continue;
    }
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = item.radio ? 'radio' : 'checkbox';
    input.name = `menu-group-${group}`;
    input.checked = item.checked;
    input.disabled = item.grayed || item.disabled;
    input.dataset.command = String(item.command);
    input.addEventListener('click', (event) => {
      // The engine decides the marks; the next state shows them.
      event.preventDefault();
      send(Command.menuCommand, item.command);
    });
    if (input.disabled) label.className = 'grayed';
    label.append(input, ` ${text}`);
    menuItems.append(label);
    if (focused === input.dataset.command) input.focus();
  }
}

function show(next) {
  state = next;
  if (state.failed) {
    errorLine.textContent = state.failed;
    errorLine.hidden = false;
    return;
  }
  caption.textContent = state.caption;
  document.title = state.caption;
  errorLine.hidden = state.error === '';
  errorLine.textContent = state.error;

  const view = state.parquet ? 'parquet' : 'set';
  setImage(controls.next, `icon-${drawingIcons[view][state.drawing]}`);
  setImage(controls.reset, state.running ? 'icon-143' : 'icon-131');
  setImage(controls.clock, state.slow ? 'bitmap-140' : 'bitmap-139');
  controls.go.disabled = !state.goEnabled;
  controls.stop.disabled = !state.stopEnabled;
  controls.next.disabled = !state.nextEnabled;
  controls.reset.disabled = !state.resetEnabled;
  controls.number.disabled = !state.numberEnabled;
  if (document.activeElement !== controls.number || state.running) {
    if (controls.number.value !== state.number) controls.number.value = state.number;
  }
  for (const [name, control] of Object.entries(controls)) {
    const help = state.help[controlIds[name]];
    control.setAttribute('aria-label', help.name);
    control.title = help.tip;
  }
  if (document.activeElement !== sizeBox) sizeBox.value = String(state.side);
  showMenu(state.menu);

  if (state.address !== location.search) history.replaceState(null, '', state.address);
  // What the browser test waits on.
  document.body.dataset.running = String(state.running);
}

function showPicture() {
  const side = engine._kelvo_page_take_picture();
  if (side === 0) return;
  const start = engine._kelvo_page_picture_bytes();
  const bytes = new Uint8ClampedArray(engine.HEAPU8.subarray(start, start + side * side * 4));
  if (canvas.width !== side) {
    canvas.width = side;
    canvas.height = side;
  }
  // At a device pixel ratio of 1 the canvas is exactly the picture.
  const pageSide = state ? state.side : side;
  canvas.style.width = `${pageSide}px`;
  canvas.style.height = `${pageSide}px`;
  context.putImageData(new ImageData(bytes, side, side), 0, 0);
  document.body.dataset.pictureSide = String(side);
  document.body.dataset.pictures = String(Number(document.body.dataset.pictures || 0) + 1);
}

function frame() {
  const version = engine._kelvo_page_state_version();
  if (version !== stateVersion) {
    stateVersion = version;
    show(JSON.parse(engine.UTF8ToString(engine._kelvo_page_state())));
  }
  showPicture();
  // A frames=N run shows its frame before it counts it: once the count is
  // complete, the canvas holds the run's last frame.
  if (state && !state.failed && state.exportFrames > 0 && state.exportShown === state.exportFrames) {
    document.body.dataset.framesDone = String(state.exportShown);
  }
  requestAnimationFrame(frame);
}

controls.go.addEventListener('click', () => send(Command.go));
controls.stop.addEventListener('click', () => send(Command.stop));
controls.next.addEventListener('click', () => send(Command.nextDrawing));
controls.reset.addEventListener('click', () => send(Command.resetOrSkip));
controls.clock.addEventListener('click', () => send(Command.clockToggle));
controls.number.addEventListener('input', () => send(Command.numberEdited, 0, controls.number.value));
controls.number.addEventListener('blur', () => send(Command.numberLeft));
controls.number.addEventListener('keydown', (event) => {
  // Enter in the box confirms the number, as leaving the box does.
  if (event.key === 'Enter') send(Command.numberLeft);
});
sizeBox.addEventListener('change', () => {
  const side = Number(sizeBox.value);
  if (Number.isInteger(side) && side >= 134 && side <= 2160) send(Command.resize, side);
  else sizeBox.value = String(state ? state.side : 204);
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') send(Command.stop);
});

createKelvo().then((module) => {
  engine = module;
  engine.ccall('kelvo_page_start', null, ['string', 'number'],
               [location.search, window.devicePixelRatio || 1]);
  requestAnimationFrame(frame);
});
