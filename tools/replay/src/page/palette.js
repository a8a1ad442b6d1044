// The colours both pages draw in, and what each stands for.
export const COLOURS = {
  band: '#1565c0', fixed: '#0d3c7a', ortho: '#7fb0e0', origin: '#2e7d32', target: '#ef6c00', end: '#c2185b',
  pointer: '#00897b', autoRoute: '#8e24aa', expected: '#9e9e9e', why: '#795548', snapBand: '#ffb300',
  segment: '#ff5722', snap: '#6a1b9a',
};

export const LEGEND = [
  ['band', 'the path the link follows'], ['fixed', 'fixed segments'], ['ortho', 'straight band while orthogonal'],
  ['origin', 'origin and its side'], ['target', 'target side'], ['end', 'last rubber-band point'],
  ['pointer', 'pointer'], ['autoRoute', 'auto-routing preview'], ['why', 'box diagonals and corners'],
  ['snapBand', 'height-snap band or cone'], ['segment', 'nearest segment and its foot'],
  ['snap', 'raw to snapped point'], ['expected', 'expected rubber band'],
];

// Fills a legend element with a swatch and a name per colour.
export function fillLegend(element) {
  LEGEND.forEach((entry) => {
    const item = document.createElement('span');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = COLOURS[entry[0]];
    item.appendChild(swatch);
    item.appendChild(document.createTextNode(entry[1]));
    element.appendChild(item);
  });
}
