// chart-geometry_test.js -- the progress chart's scale, base line and point lists
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { ChartShapes, ParseValues } from './chart-geometry.js';

const W = 579;
const H = 180;
// With the default 1 dip stroke the drawing height is H - 1, shifted down by half the stroke.
const kBottom = H - 1 + 0.5;
const kTop = 0.5;

function Ys(shapes) {
  return shapes.points.slice(1, -1).map(([, y]) => y);
}

describe('value list', () => {
  test('pieces that are not numbers count as zero', () => {
    assert.deepEqual(ParseValues('3,x,,4.5'), [3, 0, 0, 4.5]);
    assert.deepEqual(ParseValues('1;2', ';'), [1, 2]);
  });

  test('a single value is drawn as two equal points and the list itself grows', () => {
    const values = [7];
    const shapes = ChartShapes(values, W, H);
    assert.deepEqual(values, [7, 7]);
    assert.deepEqual(
      shapes.points.slice(1, -1),
      [
        [0, kTop],
        [W, kTop],
      ],
    );
  });
});

describe('scale', () => {
  test('the initial "0,0" is a flat line on the bottom edge with an empty area', () => {
    const shapes = ChartShapes(ParseValues('0,0'), W, H);
    assert.equal(shapes.base, kBottom);
    assert.deepEqual(shapes.points, [
      [0, kBottom],
      [0, kBottom],
      [W, kBottom],
      [W, kBottom],
    ]);
  });

  test('all zeros (no spread) sit on the bottom edge', () => {
    const shapes = ChartShapes([0, 0, 0, 0, 0], W, H);
    assert.ok(Ys(shapes).every((y) => y === kBottom));
  });

  test('equal values above zero run along the top and fill the whole height', () => {
    const shapes = ChartShapes([5, 5, 5], W, H);
    assert.ok(Ys(shapes).every((y) => y === kTop));
    assert.equal(shapes.base, kBottom);
  });

  test('larger values lie higher, relative to the largest so far', () => {
    const ys = Ys(ChartShapes([0, 10, 20], 100, 101));
    assert.deepEqual(ys, [100.5, 50.5, 0.5]);
  });

  test('negative values lower the scale and the base line stays at zero', () => {
    const shapes = ChartShapes([-10, 10], 100, 101);
    assert.deepEqual(Ys(shapes), [100.5, 0.5]);
    assert.equal(shapes.base, 50.5);
  });

  test('a max option above the values raises the upper end', () => {
    const ys = Ys(ChartShapes([10, 10], 100, 101, { max: 20 }));
    assert.deepEqual(ys, [50.5, 50.5]);
  });
});

describe('points', () => {
  test('values spread evenly from the left to the right edge', () => {
    const xs = ChartShapes([1, 2, 3, 4, 5], 100, H).points.map(([x]) => x);
    assert.deepEqual(xs, [0, 0, 25, 50, 75, 100, 100]);
  });

  test('width 0 puts every point at the left edge', () => {
    const xs = ChartShapes([3, 9, 4], 0, H).points.map(([x]) => x);
    assert.ok(xs.every((x) => x === 0));
  });

  test('the polygon closes on the base line; the polyline leaves the base ends out', () => {
    const shapes = ChartShapes([0, 4], 10, 5);
    assert.equal(shapes.polygon, '0 4.5 0 4.5 10 0.5 10 4.5');
    assert.equal(shapes.polyline, '0 4.5 10 0.5');
  });

  test('no fill draws no area; a zero stroke draws no line and uses the full height', () => {
    assert.equal(ChartShapes([1, 2], 10, 10, { fill: '' }).polygon, null);
    const flat = ChartShapes([0, 2], 10, 10, { strokeWidth: 0 });
    assert.equal(flat.polyline, null);
    assert.equal(flat.polygon, '0 10 0 10 10 0 10 10');
  });
});
