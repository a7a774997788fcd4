// chart-geometry.js -- turn a list of numbers into the area and line of the progress chart
'use strict';

export const kChartDefaults = Object.freeze({
  delimiter: ',',
  fill: '#fff9f7',
  stroke: '#eb7650',
  strokeWidth: 1,
  min: 0,
  max: undefined,
});

// A piece that is not a number counts as 0, so a damaged value attribute still draws.
export function ParseValues(text, delimiter = kChartDefaults.delimiter) {
  if (text === undefined || text === null || String(text).trim() === '') {
    return [];
  }
  return String(text)
    .split(delimiter)
    .map((piece) => {
      const value = Number.parseFloat(piece);
      return Number.isFinite(value) ? value : 0.0;
    });
}

function ScaleEnds(values, options) {
  let upper = values.length > 0 ? Math.max(...values) : 0;
  if (options.max !== undefined && options.max !== null) {
    upper = Math.max(upper, options.max);
  }
  const lower = Math.min(options.min ?? 0, ...values);
  return { upper, lower };
}

// Larger values lie higher; with no spread (all values equal to the lower end) every point
// sits on the bottom edge.
function MakeYOf(lower, upper, innerHeight, strokeWidth) {
  const spread = upper - lower;
  return (value) => {
    const y = spread !== 0 ? innerHeight - ((value - lower) / spread) * innerHeight : innerHeight;
    return y + strokeWidth / 2;
  };
}

function PointsText(points) {
  return points.map(([x, y]) => `${x} ${y}`).join(' ');
}

// Returns the points of the closed area (base line ends around the values) and the texts of the
// polygon and polyline. A list of exactly one value is drawn as two equal points: the copy is
// appended to the caller's list itself, as the chart keeps it.
export function ChartShapes(values, width, height, options = {}) {
  const settings = { ...kChartDefaults, ...options };
  if (values.length === 1) {
    values.push(values[0]);
  }
  const strokeWidth = settings.strokeWidth;
  const { upper, lower } = ScaleEnds(values, settings);
  const yOf = MakeYOf(lower, upper, height - strokeWidth, strokeWidth);
  const count = values.length;
  const base = yOf(Math.max(lower, 0));
  const points = [[0, base]];
  values.forEach((value, i) => {
    points.push([count > 1 ? (i * width) / (count - 1) : 0, yOf(value)]);
  });
  points.push([width, base]);
  return {
    points,
    base,
    polygon: settings.fill ? PointsText(points) : null,
    polyline: strokeWidth !== 0 ? PointsText(points.slice(1, -1)) : null,
  };
}
