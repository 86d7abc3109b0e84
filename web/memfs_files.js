// Linked after the module's own code (--post-js), where its file system in
// memory is in scope. A file that glyphport writes grows in steps of an
// eighth once past 1 MiB, each step a new array and a copy: a 9.6 MB BDF
// left some 80 MB of arrays for the collector. It doubles instead, and the
// worker reads what was written in place rather than as another copy.
MEMFS.expandFileStorage = function (node, needed) {
  const capacity = node.contents ? node.contents.length : 0;
  if (capacity >= needed)
    return;
  const grown = new Uint8Array(Math.max(needed, capacity * 2, 256));
  if (node.usedBytes > 0)
    grown.set(node.contents.subarray(0, node.usedBytes));
  node.contents = grown;
};

// The bytes of a file, as a view of the file system's own array.
Module['file_bytes'] = function (path) {
  const node = FS.lookupPath(path).node;
  return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
};
