// The selection goes to the clipboard through the terminal's own copy
// handler; the selection is then cleared, so the next Ctrl-C interrupts.
export function copySelection(term) {
  const text = term.getSelection();
  if (!document.execCommand("copy")) navigator.clipboard?.writeText(text);
  term.clearSelection();
}
