// The hover tooltip of a picture: the name and facts of the mark under the
// pointer, kept inside the picture whatever its size.
export function showTooltip(tooltip, picture, target, clientX, clientY) {
  tooltip.textContent = target.getAttribute('data-name') + ': ' + target.getAttribute('data-info');
  tooltip.hidden = false;
  const box = picture.getBoundingClientRect();
  tooltip.style.maxWidth = Math.max(80, box.width - 8) + 'px';
  const width = tooltip.offsetWidth;
  const height = tooltip.offsetHeight;
  let left = clientX - box.left + 14;
  let top = clientY - box.top + 14;
  // Past the right or the bottom edge it goes to the other side of the pointer.
  if (left + width > box.width - 2) left = clientX - box.left - 14 - width;
  if (top + height > box.height - 2) top = clientY - box.top - 14 - height;
  tooltip.style.left = Math.max(2, Math.min(left, box.width - width - 2)) + 'px';
  tooltip.style.top = Math.max(2, Math.min(top, box.height - height - 2)) + 'px';
}

export function hideTooltip(tooltip) { tooltip.hidden = true; }
