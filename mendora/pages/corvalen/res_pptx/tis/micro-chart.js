// micro-chart.js -- the MicroChart.Line behaviour: an SVG area and line drawn from a value list
'use strict';

import { ChartShapes, ParseValues, kChartDefaults } from './chart-geometry.js';

const kSvgNs = 'http://www.w3.org/2000/svg';

function PixelSize(element) {
  // The style decides the size, not the layout box, so a width set in this tick is what the
  // next drawing uses.
  const style = getComputedStyle(element);
  return {
    width: Math.max(0, Number.parseFloat(element.style.width || style.width) || 0),
    height: Math.max(0, Number.parseFloat(element.style.height || style.height) || 0),
  };
}

function Shape(tag, attributes) {
  const shape = document.createElementNS(kSvgNs, tag);
  for (const [name, value] of Object.entries(attributes)) {
    shape.setAttribute(name, String(value));
  }
  return shape;
}

function Draw(element, values, settings) {
  const { width, height } = PixelSize(element);
  const shapes = ChartShapes(values, width, height, settings);
  element.replaceChildren();
  if (shapes.polygon !== null) {
    element.append(Shape('polygon', { fill: settings.fill, points: shapes.polygon }));
  }
  if (shapes.polyline !== null) {
    element.append(
      Shape('polyline', {
        fill: 'none',
        points: shapes.polyline,
        stroke: settings.stroke,
        'stroke-width': settings.strokeWidth,
        'stroke-linecap': 'square',
      }),
    );
  }
}

// Reading `value` gives the chart's own list (appending to it changes the data without a
// redraw); assigning a list makes it the data and redraws at once.
function Attach(element, options = {}) {
  const settings = { ...kChartDefaults, ...options };
  let values = ParseValues(element.getAttribute('value'), settings.delimiter);
  Object.defineProperty(element, 'value', {
    configurable: true,
    get: () => values,
    set: (list) => {
      values = Array.isArray(list) ? list : ParseValues(list, settings.delimiter);
      Draw(element, values, settings);
    },
  });
  Draw(element, values, settings);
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
