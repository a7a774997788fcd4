// micro-chart.js -- the MicroChart.Line behaviour: an SVG area and line drawn from a value list
'use strict';

import { ChartShapes, ParseValues, kChartDefaults } from './chart-geometry.js';

const kSvgNs = 'http://www.w3.org/2000/svg';

// The size comes from the element's style, not its layout box, so a width set in this tick is
// what the next drawing uses. The inline style (which the page sets as the chart grows) is read
// at every drawing; the style sheet's size is read once, because asking for it again after
// each drawing would lay the page out anew every 10 ms.
function PixelSize(element, sheetSize) {
  const inline = (name) => Number.parseFloat(element.style[name]);
  const width = inline('width');
  const height = inline('height');
  return {
    width: Math.max(0, Number.isFinite(width) ? width : sheetSize.width),
    height: Math.max(0, Number.isFinite(height) ? height : sheetSize.height),
  };
}

function SheetSize(element) {
  const style = getComputedStyle(element);
  return {
    width: Number.parseFloat(style.width) || 0,
    height: Number.parseFloat(style.height) || 0,
  };
}

function Shape(tag, attributes) {
  const shape = document.createElementNS(kSvgNs, tag);
  for (const [name, value] of Object.entries(attributes)) {
    shape.setAttribute(name, String(value));
  }
  return shape;
}

// Both shapes are made once and get new points at every drawing; a shape that the options
// turn off is not made at all.
function MakeShapes(element, settings) {
  const area = settings.fill ? Shape('polygon', { fill: settings.fill }) : null;
  const line =
    settings.strokeWidth !== 0
      ? Shape('polyline', {
          fill: 'none',
          stroke: settings.stroke,
          'stroke-width': settings.strokeWidth,
          'stroke-linecap': 'square',
        })
      : null;
  element.replaceChildren(...[area, line].filter((shape) => shape !== null));
  return { area, line };
}

function Draw(element, values, settings, shapes, sheetSize) {
  const { width, height } = PixelSize(element, sheetSize);
  const drawn = ChartShapes(values, width, height, settings);
  shapes.area?.setAttribute('points', drawn.polygon);
  shapes.line?.setAttribute('points', drawn.polyline);
}

// Reading `value` gives the chart's own list (appending to it changes the data without a
// redraw); assigning a list makes it the data and redraws at once.
function Attach(element, options = {}) {
  const settings = { ...kChartDefaults, ...options };
  const sheetSize = SheetSize(element);
  const shapes = MakeShapes(element, settings);
  let values = ParseValues(element.getAttribute('value'), settings.delimiter);
  Object.defineProperty(element, 'value', {
    configurable: true,
    get: () => values,
    set: (list) => {
      values = Array.isArray(list) ? list : ParseValues(list, settings.delimiter);
      Draw(element, values, settings, shapes, sheetSize);
    },
  });
  Draw(element, values, settings, shapes, sheetSize);
  return element;
}

// The style sheet names the behaviour of an element with the custom property `--behavior`.
function BindBehaviors(root) {
  for (const element of root.querySelectorAll('svg')) {
    const name = getComputedStyle(element).getPropertyValue('--behavior').trim();
    if (name === 'MicroChart.Line' && !Object.hasOwn(element, 'value')) {
      Attach(element);
    }
  }
}

export const MicroChart = Object.freeze({ Line: Object.freeze({ Attach }), BindBehaviors });
