// The context menu of a card, with the layout entries of a group.
import {
  AppWindow,
  Check,
  Columns2,
  Columns3,
  EyeOff,
  LayoutGrid,
  Layers,
  Minimize2,
  Minus,
  RotateCw,
  Rows2,
  Rows3,
  Ungroup,
  X,
  LayoutPanelLeft,
} from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useRef, type ReactNode } from 'react';
import { t } from '../i18n';
import { cardTitle, shownCard, stripCards, type LayoutVariant } from '../model';
import { isLightColor } from '../state/palette';
import { cardWindows } from './selection';
import { useBarState, useModel, useServices, useSettings } from './context';

const COMPUTER = '\u{1F4BB}';
const firstWord = (title: string) => title.split(' ')[0] ?? '';

function Item(props: { icon: ReactNode; label: string; hint?: string; danger?: boolean; selected?: boolean; onClick(): void }) {
  const classes = ['dock-ctx-item'];
  if (props.danger) classes.push('danger');
  if (props.selected) classes.push('selected');
  return (
    <button type="button" role="menuitem" tabIndex={-1} className={classes.join(' ')} onClick={props.onClick}>
      <span className="dock-ctx-icon">{props.icon}</span>
      <span className="dock-ctx-text">
        <span className="dock-ctx-label">{props.label}</span>
        {props.hint && <span className="dock-ctx-hint">{props.hint}</span>}
      </span>
      {props.selected && <Check className="dock-ctx-check" size={14} />}
    </button>
  );
}

const Divider = () => <div className="dock-ctx-divider" />;

export function ContextMenu() {
  const { bar, sync, store } = useServices();
  const state = useBarState();
  const model = useModel();
  const settings = useSettings();
  const menu = state.menu;
  const menuRef = useRef<HTMLDivElement>(null);
  const openedMenu = menu?.hwnd ?? null;
  // Opening moves the focus to the first entry; closing gives it back to what had it (the card).
  useEffect(() => {
    if (openedMenu === null) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const element = menuRef.current;
    element?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    return () => {
      // The focus goes back unless something else took it (a panel the entry opened).
      const active = document.activeElement;
      const lost = !active || active === document.body || !active.isConnected || element?.contains(active) === true;
      if (opener?.isConnected && lost) opener.focus();
    };
  }, [openedMenu]);
  if (!menu) return null;
  const strip = stripCards(model);
  const card = strip.find((c) => c.hwnd === menu.hwnd);
  if (!card) return null;
  const isShown = shownCard(model)?.hwnd === card.hwnd;
  const group = card.is_group === true;
  const members = isShown && group ? model.tiledWindows : cardWindows(card);
  const selection = state.selection.cards;
  const inSelection = selection.length >= 2 && selection.includes(card.hwnd);
  const selectedWindows = selection.reduce((sum, h) => sum + cardWindows(strip.find((c) => c.hwnd === h) ?? card).length, 0);
  const variant: LayoutVariant = isShown ? model.split3Variant : (card.group_variant ?? 'right');
  const split2 = isShown ? model.split2Orientation : (card.group_split2_orientation ?? 'columns');
  const portrait = typeof window !== 'undefined' && window.screen ? window.screen.height > window.screen.width : false;

  const open = () => {
    bar.dropMenu();
    void sync.openWithClick(card, true);
  };
  const minimiseToDock = () => {
    bar.closeMenu();
    void sync.minimiseShown();
  };
  const changeLayout = (change: { variant: LayoutVariant } | { rotate: true }) => {
    bar.closeMenu();
    sync.changeLayout(card, isShown, change);
  };
  const chooseVariant = (choice: LayoutVariant, current: boolean) => {
    if (current) bar.closeMenu();
    else changeLayout({ variant: choice });
  };
  const toggleSplit2 = () => {
    bar.closeMenu();
    sync.toggleSplit2(card, isShown);
  };

  const classes = ['dock-context-menu', `pos-${menu.position}`];
  if (isLightColor(settings.dockBackgroundColor) || settings.settingsLightMode) classes.push('menu-light');

  const grid = variant !== 'columns' && variant !== 'rows';
  return (
    <>
      <div
        className="dock-context-backdrop"
        onPointerDown={(e) => {
          e.preventDefault();
          bar.closeMenu();
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          bar.closeMenu();
        }}
      />
      <motion.div
        className={classes.join(' ')}
        style={menu.style}
        initial={{ opacity: 0, scale: 0.94 }}
        animate={{ opacity: 1, scale: 1 }}
        transition={{ duration: 0.12 }}
        onContextMenu={(e) => e.preventDefault()}
        ref={menuRef}
        role="menu"
        aria-label={card.title}
        onKeyDown={(e) => {
          const items = [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
          const index = items.findIndex((item) => item === document.activeElement);
          const focus = (i: number) => items[(i + items.length) % items.length]?.focus();
          if (e.key === 'ArrowDown') focus(index + 1);
          else if (e.key === 'ArrowUp') focus(index < 0 ? -1 : index - 1);
          else if (e.key === 'Home') focus(0);
          else if (e.key === 'End') focus(-1);
          else if (e.key === 'Escape' || e.key === 'Tab') bar.closeMenu();
          else return;
          e.preventDefault();
          e.stopPropagation();
        }}
      >
        {inSelection && (
          <>
            <Item
              icon={<Layers size={15} />}
              label={t('ctx.openSelection')}
              hint={t('ctx.openSelectionHint', { count: selection.length, apps: selectedWindows })}
              onClick={() => {
                bar.closeMenu();
                bar.mergeSelection();
              }}
            />
            <Divider />
          </>
        )}
        {group ? (
          <>
            <div className="dock-ctx-header">
              <div className="dock-ctx-header-icons">
                {members.slice(0, 4).map((m) => (m.icon_base64 ? <img key={m.hwnd} src={m.icon_base64} alt="" /> : <span key={m.hwnd}>{COMPUTER}</span>))}
              </div>
              <div className="dock-ctx-header-text">
                <span className="dock-ctx-header-title">{t('ctx.groupTitle', { count: members.length })}</span>
                <span className="dock-ctx-header-sub">{members.map((m) => firstWord(m.title)).join(' • ')}</span>
              </div>
            </div>
            <Divider />
            {members.length === 2 && (
              <Item
                icon={split2 === 'rows' ? <Columns2 size={15} /> : <Rows2 size={15} />}
                label={t('ctx.toggleSplit2')}
                hint={split2 === 'rows' ? t('ctx.toSideBySide') : t('ctx.toStacked')}
                onClick={toggleSplit2}
              />
            )}
            {members.length === 3 && (
              <>
                <Item icon={<Columns3 size={15} />} label={t('ctx.layout3Columns')} selected={variant === 'columns'} onClick={() => chooseVariant('columns', variant === 'columns')} />
                <Item
                  icon={<LayoutPanelLeft size={15} />}
                  label={t('ctx.layoutMainLeft')}
                  hint={t('ctx.layoutMainLeftHint')}
                  selected={variant === 'right'}
                  onClick={() => chooseVariant('right', variant === 'right')}
                />
              </>
            )}
            {members.length === 4 && (
              <>
                <Item icon={<Columns3 size={15} />} label={t('ctx.layout4Columns')} selected={variant === 'columns'} onClick={() => chooseVariant('columns', variant === 'columns')} />
                <Item icon={<LayoutGrid size={15} />} label={t('ctx.layoutGrid')} selected={grid} onClick={() => chooseVariant('right', grid)} />
                {(portrait || variant === 'rows') && (
                  <Item icon={<Rows3 size={15} />} label={t('ctx.layout4Rows')} hint={t('ctx.layout4RowsHint')} selected={variant === 'rows'} onClick={() => chooseVariant('rows', variant === 'rows')} />
                )}
              </>
            )}
            {members.length >= 3 && (
              <>
                <Divider />
                <Item icon={<RotateCw size={15} />} label={t('ctx.rotateApps')} hint={t('ctx.rotateAppsHint')} onClick={() => changeLayout({ rotate: true })} />
              </>
            )}
            <Item
              icon={<Ungroup size={15} />}
              label={t('ctx.ungroup')}
              hint={isShown ? t('ctx.ungroupShownHint') : t('ctx.ungroupHint', { count: members.length })}
              onClick={() => {
                if (isShown) {
                  bar.closeMenu();
                  void sync.ungroupShown();
                } else {
                  bar.closeMenu();
                  store.dispatch({ type: 'UNGROUP_DOCK_ITEM', groupHwnd: card.hwnd });
                }
              }}
            />
            <Divider />
            {isShown ? (
              <Item icon={<Minimize2 size={15} />} label={t('ctx.minimizeToDock')} onClick={minimiseToDock} />
            ) : (
              <Item icon={<AppWindow size={15} />} label={t('ctx.openGroup')} onClick={open} />
            )}
          </>
        ) : (
          <>
            <div className="dock-ctx-header">
              {card.icon_base64 ? <img className="dock-ctx-header-icon" src={card.icon_base64} alt="" /> : <span className="dock-ctx-header-icon">{COMPUTER}</span>}
              <div className="dock-ctx-header-text">
                <span className="dock-ctx-header-title">{cardTitle(card)}</span>
                <span className="dock-ctx-header-sub">{card.process_name}</span>
              </div>
            </div>
            <Divider />
            {isShown ? (
              <Item icon={<Minimize2 size={15} />} label={t('ctx.minimizeToDock')} onClick={minimiseToDock} />
            ) : (
              <Item icon={<AppWindow size={15} />} label={t('ctx.open')} onClick={open} />
            )}
            {card.hwnd > 0 && !isShown && (
              <Item
                icon={<Minus size={15} />}
                label={t('ctx.minimize')}
                onClick={() => {
                  bar.closeMenu();
                  void sync.minimiseWindow(card);
                }}
              />
            )}
            {card.hwnd > 0 && (
              <Item
                icon={<EyeOff size={15} />}
                label={t('ctx.ignoreApp')}
                hint={t('ctx.ignoreAppHint')}
                onClick={() => bar.hideApplicationFromMenu(card)}
              />
            )}
            <Item
              icon={<X size={15} />}
              label={t('ctx.close')}
              danger
              onClick={() => {
                bar.dropMenu();
                void sync.closeWindow(card.hwnd);
              }}
            />
          </>
        )}
      </motion.div>
    </>
  );
}
