// A compact text form of dock models for readable before/after tables in tests.
//
//   view 1+2~ s2=rows v=top ; strip 3 G-1(4+5,v=left) 6* ; alone -1@1[1+2] ; source 2 ; flash g1 o2+3
//
// Windows are handles; "~" marks a minimised window, "*" an active one. A group card is
// G<id>(members,s2=..,v=..). Layout keys are written only when they differ from
// "columns"/"right". alone, source and flash are written only when set.
import type { WindowInfo } from '../native/types';
import { makeGroupCard } from './groups';
import { initialDockModel } from './reducer';
import type { DockEntry, DockModel, LayoutVariant, Split2Orientation } from './types';

export function win(hwnd: number, extra: Partial<WindowInfo> = {}): WindowInfo {
  return {
    hwnd,
    title: `App${hwnd} main window`,
    process_name: `app${hwnd}.exe`,
    is_minimized: false,
    is_maximized: false,
    is_active: false,
    is_elevated: false,
    icon_base64: null,
    thumbnail_base64: null,
    exe_path: `C:\\Apps\\app${hwnd}.exe`,
    ...extra,
  };
}

function parseWindow(token: string): DockEntry {
  const match = /^(-?\d+)([~*]*)$/.exec(token);
  if (!match) throw new Error(`bad window token ${token}`);
  const flags = match[2] ?? '';
  return win(Number(match[1]), { is_minimized: flags.includes('~'), is_active: flags.includes('*') });
}

function parseLayout(tokens: string[]): { split2?: Split2Orientation; variant?: LayoutVariant } {
  const layout: { split2?: Split2Orientation; variant?: LayoutVariant } = {};
  for (const token of tokens) {
    const [key, value] = token.split('=');
    if (key === 's2') layout.split2 = value as Split2Orientation;
    else if (key === 'v') layout.variant = value as LayoutVariant;
  }
  return layout;
}

function parseCard(token: string): DockEntry {
  const group = /^G(-?\d+)\((.+)\)$/.exec(token);
  if (!group) return parseWindow(token);
  const [members = '', ...rest] = (group[2] ?? '').split(',');
  const layout = parseLayout(rest);
  const card = makeGroupCard(members.split('+').map(parseWindow), layout.split2 ?? 'columns', layout.variant ?? 'right', Number(group[1]));
  // makeGroupCard marks members inactive; keep the flags the text gives.
  card.group_items = members.split('+').map(parseWindow);
  return card;
}

const list = (text: string): number[] => (text === '-' ? [] : text.split('+').map(Number));

export function parseModel(text: string): DockModel {
  const model = initialDockModel();
  for (const part of text.split(';').map((p) => p.trim()).filter(Boolean)) {
    const [head, ...tokens] = part.split(/\s+/);
    if (head === 'view') {
      const [windows = '-', ...layoutTokens] = tokens;
      model.tiledWindows = windows === '-' ? [] : windows.split('+').map(parseWindow);
      const layout = parseLayout(layoutTokens);
      if (layout.split2) model.split2Orientation = layout.split2;
      if (layout.variant) model.split3Variant = layout.variant;
    } else if (head === 'strip') {
      model.dockWindows = tokens.filter((t) => t !== '-').map(parseCard);
    } else if (head === 'alone') {
      const match = /^(-?\d+)@(\d+)(?:\[(.+)\])?$/.exec(tokens[0] ?? '');
      if (!match) throw new Error(`bad alone ${part}`);
      model.aloneSlot = { hwnd: Number(match[1]), dockIndex: Number(match[2]) };
      if (match[3]) model.aloneSlot.memberHwnds = list(match[3]);
    } else if (head === 'source') {
      model.tiledSourceIndex = Number(tokens[0]);
    } else if (head === 'flash') {
      model.cardFlash = { green: list((tokens[0] ?? 'g-').slice(1)), orange: list((tokens[1] ?? 'o-').slice(1)), seq: 1 };
    }
  }
  return model;
}

function showWindow(w: DockEntry): string {
  return `${w.hwnd}${w.is_minimized ? '~' : ''}${w.is_active ? '*' : ''}`;
}

function showLayout(split2: string | undefined, variant: string | undefined, separator: string): string {
  const parts: string[] = [];
  if (split2 && split2 !== 'columns') parts.push(`s2=${split2}`);
  if (variant && variant !== 'right') parts.push(`v=${variant}`);
  return parts.map((p) => separator + p).join('');
}

function showCard(card: DockEntry): string {
  if (!card.is_group) return showWindow(card);
  const members = (card.group_items ?? []).map(showWindow).join('+');
  return `G${card.hwnd}(${members}${showLayout(card.group_split2_orientation, card.group_variant, ',')})`;
}

const showList = (hwnds: readonly number[]): string => (hwnds.length ? hwnds.join('+') : '-');

export function showModel(model: DockModel): string {
  const view = model.tiledWindows.length ? model.tiledWindows.map(showWindow).join('+') : '-';
  const parts = [
    `view ${view}${showLayout(model.split2Orientation, model.split3Variant, ' ')}`,
    `strip ${model.dockWindows.length ? model.dockWindows.map(showCard).join(' ') : '-'}`,
  ];
  const slot = model.aloneSlot;
  if (slot) parts.push(`alone ${slot.hwnd}@${slot.dockIndex}${slot.memberHwnds ? `[${showList(slot.memberHwnds)}]` : ''}`);
  if (model.tiledSourceIndex !== null && model.tiledSourceIndex !== undefined) parts.push(`source ${model.tiledSourceIndex}`);
  if (model.cardFlash) parts.push(`flash g${showList(model.cardFlash.green)} o${showList(model.cardFlash.orange)}`);
  return parts.join(' ; ');
}
