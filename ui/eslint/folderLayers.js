// @ts-check
// The view's folders stand in layers: a file may import from its own folder and from folders of
// lower layers only, so no two folders can import each other (a file-level cycle check does not
// see two folders that import each other through different files). The page's entry files at the
// top of `src/` stand above every layer; a folder missing from the list is reported, so a new
// folder takes its place in the order on purpose.
import fs from 'node:fs';
import path from 'node:path';

/** @type {import('eslint').Rule.RuleModule} */
export const folderLayers = {
  meta: {
    type: 'problem',
    docs: { description: 'Imports between the folders of src/ go down the layers only' },
    schema: [
      {
        type: 'object',
        properties: {
          root: { type: 'string' },
          layers: { type: 'array', items: { type: 'array', items: { type: 'string' } } },
        },
        required: ['root', 'layers'],
        additionalProperties: false,
      },
    ],
    messages: {
      upward: "'{{from}}' (layer {{fromLayer}}) imports '{{to}}' (layer {{toLayer}}): folders import only from lower layers",
      sibling: "'{{from}}' imports '{{to}}', a folder of the same layer: move what both need into a lower folder",
      entry: "'{{from}}' imports the page's entry file '{{to}}', which stands above every folder",
      unlisted: "folder '{{folder}}' has no place in the layers of the folder rule",
    },
  },
  create(context) {
    const options = context.options[0];
    const root = path.resolve(context.cwd, options.root);
    /** @type {Map<string, number>} */
    const layerOf = new Map();
    options.layers.forEach((/** @type {string[]} */ folders, /** @type {number} */ index) => folders.forEach((folder) => layerOf.set(folder, index)));

    /** The folder under the root that holds `file`, '' for the entry files, null outside the root. */
    const folderOf = (/** @type {string} */ file) => {
      const relative = path.relative(root, file);
      if (relative.startsWith('..') || path.isAbsolute(relative)) return null;
      const parts = relative.split(path.sep);
      if (parts.length > 1) return parts[0] ?? '';
      // `../model` names the folder itself (its index file); `../App` names an entry file.
      return fs.statSync(file, { throwIfNoEntry: false })?.isDirectory() ? (parts[0] ?? '') : '';
    };

    const from = folderOf(context.filename);
    if (from === null || from === '') return {};
    const fromLayer = layerOf.get(from);

    /** @param {import('estree').Node & { source?: import('estree').Node | null }} node */
    const check = (node) => {
      const source = node.source;
      if (!source || source.type !== 'Literal' || typeof source.value !== 'string') return;
      if (!source.value.startsWith('.')) return;
      const to = folderOf(path.resolve(path.dirname(context.filename), source.value));
      if (to === null || to === from) return;
      if (to === '') {
        context.report({ node: source, messageId: 'entry', data: { from, to: source.value } });
        return;
      }
      const toLayer = layerOf.get(to);
      if (fromLayer === undefined || toLayer === undefined) {
        context.report({ node: source, messageId: 'unlisted', data: { folder: fromLayer === undefined ? from : to } });
        return;
      }
      if (toLayer === fromLayer) context.report({ node: source, messageId: 'sibling', data: { from, to } });
      else if (toLayer > fromLayer) context.report({ node: source, messageId: 'upward', data: { from, to, fromLayer: String(fromLayer), toLayer: String(toLayer) } });
    };

    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export default { rules: { 'folder-layers': folderLayers } };
