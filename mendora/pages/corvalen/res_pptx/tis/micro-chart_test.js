// micro-chart_test.js -- the chart element's value property, its shapes and when it redraws
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';

// Just enough of a document for the behaviour: elements with attributes, children and an
// inline style, and a style sheet that gives the chart element 579 by 180.
class FakeElement {
  constructor(tag) {
    this.tag = tag;
    this.attributes = new Map();
    this.children = [];
    this.style = {};
  }
  setAttribute(name, value) {
    this.attributes.set(name, String(value));
  }
  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }
  replaceChildren(...nodes) {
    this.children = nodes;
  }
}

beforeEach(() => {
  globalThis.document = { createElementNS: (_ns, tag) => new FakeElement(tag) };
  globalThis.getComputedStyle = () => ({ width: '579px', height: '180px' });
});

const { MicroChart } = await import('./micro-chart.js');

function Chart(value) {
  const element = new FakeElement('svg');
  element.setAttribute('value', value);
  return MicroChart.Line.Attach(element);
}

function Points(element, tag) {
  return element.children.find((child) => child.tag === tag).getAttribute('points');
}

test('the initial "0,0" draws an area and a line on the bottom edge, at the sheet size', () => {
  const chart = Chart('0,0');
  assert.deepEqual(
    chart.children.map((c) => c.tag),
    ['polygon', 'polyline'],
  );
  assert.equal(Points(chart, 'polyline'), '0 179.5 579 179.5');
  const area = chart.children[0];
  assert.equal(area.getAttribute('fill'), '#fff9f7');
  const line = chart.children[1];
  assert.deepEqual(
    ['fill', 'stroke', 'stroke-width', 'stroke-linecap'].map((n) => line.getAttribute(n)),
    ['none', '#eb7650', '1', 'square'],
  );
});

test('reading value gives the chart its own list; appending alone does not redraw', () => {
  const chart = Chart('0,0');
  const before = Points(chart, 'polyline');
  const values = chart.value;
  values.push(10, 10);
  assert.equal(Points(chart, 'polyline'), before);
  assert.equal(chart.value.length, 4);
  chart.value = values;
  assert.notEqual(Points(chart, 'polyline'), before);
});

test('a new width is used by the next assignment, not before', () => {
  const chart = Chart('0,5');
  chart.style.width = '100px';
  assert.match(Points(chart, 'polyline'), / 579 /);
  chart.value = chart.value;
  assert.equal(Points(chart, 'polyline'), '0 179.5 100 0.5');
});

test('a list of one value grows to two when it is drawn', () => {
  const chart = Chart('0,0');
  chart.value = [3];
  assert.deepEqual(chart.value, [3, 3]);
  assert.equal(Points(chart, 'polyline'), '0 0.5 579 0.5');
});

test('a text assigned is read as the value attribute is', () => {
  const chart = Chart('0,0');
  chart.value = '1,x,3';
  assert.deepEqual(chart.value, [1, 0, 3]);
});
