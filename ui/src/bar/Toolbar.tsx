// Clock and controls in their three placements: the status line on a horizontal
// bar, the header of a vertical bar, and the tool block next to the fixed buttons.
import { Circle, Download, Hand, Minus, Moon, RefreshCw, Scissors, Settings as SettingsIcon, Sun, User, Video, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { t } from '../i18n';
import { isLightColor } from '../state/palette';
import type { DockPosition } from '../state/settings';
import { Clock } from './Clock';
import { useBarState, useServices, useSettings } from './context';

export type ControlKind = 'refresh' | 'settings' | 'theme-toggle' | 'update' | 'auth' | 'snip' | 'record' | 'minimize' | 'close';

/** A control another module provides: its tooltip, accessible name (the tooltip when absent), extra classes and content. */
export interface ToolbarControl {
  title: string;
  label?: string;
  classes?: string;
  disabled?: boolean;
  onClick(): void;
  content?: ReactNode;
}

/** The update and account controls belong to the account module; they fill these slots when present. */
export interface AccountControls {
  update?: ToolbarControl | null;
  auth?: ToolbarControl | null;
}

export const dragHintText = (position: DockPosition): string => t(`drag.${position}`);

function ControlButton(props: { kind: ControlKind; title: string; label?: string; classes?: string; active?: boolean; disabled?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={`ctrl-icon-btn ${props.kind}${props.active ? ' active' : ''}${props.classes ? ` ${props.classes}` : ''}`}
      title={props.title}
      aria-label={props.label ?? props.title}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

export function Controls({ withDragHint, account = {} }: { withDragHint: boolean; account?: AccountControls }) {
  const { bar, sync } = useServices();
  const state = useBarState();
  const settings = useSettings();
  const light = isLightColor(settings.dockBackgroundColor);
  const size = 14;
  return (
    <>
      <ControlButton kind="refresh" title={t('ctrl.refresh')} onClick={() => void sync.fetchWindows(false)}>
        <RefreshCw size={size} className={state.refreshing ? 'spinning' : undefined} />
      </ControlButton>
      <ControlButton kind="settings" title={t('ctrl.settings')} active={state.panel === 'settings'} onClick={() => bar.togglePanel('settings')}>
        <SettingsIcon size={size} />
      </ControlButton>
      <ControlButton kind="theme-toggle" title={light ? t('theme.toDark') : t('theme.toLight')} onClick={() => bar.toggleTheme()}>
        {light ? <Moon size={size} /> : <Sun size={size} />}
      </ControlButton>
      {account.update && (
        <ControlButton kind="update" {...account.update}>
          {account.update.content ?? <Download size={size} />}
        </ControlButton>
      )}
      {account.auth && (
        <ControlButton kind="auth" {...account.auth}>
          {account.auth.content ?? <User size={size} />}
        </ControlButton>
      )}
      {withDragHint && settings.showDragHint && (
        <span className="drag-hint-text">
          <Hand size={12} />
          {dragHintText(settings.dockPosition)}
        </span>
      )}
      <ControlButton kind="snip" title={t('ctrl.snip')} onClick={() => bar.runControl('start_screen_snip')}>
        <Scissors size={size} />
      </ControlButton>
      <ControlButton kind="record" title={t('ctrl.record')} onClick={() => bar.runControl('start_screen_record')}>
        <Video size={size} />
      </ControlButton>
      <ControlButton kind="minimize" title={t('ctrl.minimize')} onClick={() => bar.runControl('minimize_manager')}>
        <Minus size={size} />
      </ControlButton>
      <ControlButton kind="close" title={t('ctrl.close')} onClick={() => bar.runControl('close_manager')}>
        <X size={size} />
      </ControlButton>
    </>
  );
}

export function StatusLine({ account, badge }: { account?: AccountControls; badge?: ReactNode }) {
  const settings = useSettings();
  return (
    <div className="topbar-status-line">
      <div className="status-left">
        <Clock className="inline" />
        <span className="status-dots" aria-hidden="true">
          <Circle className="dot yellow" size={7} />
          <Circle className="dot blue" size={7} />
          <Circle className="dot green" size={7} />
        </span>
        {badge}
      </div>
      <div className="status-center">
        <span className="drag-hint-pill" title={dragHintText(settings.dockPosition)} />
      </div>
      <div className="status-right">
        <Controls withDragHint {...(account ? { account } : {})} />
      </div>
    </div>
  );
}

export function VerticalHeader({ account, badge }: { account?: AccountControls; badge?: ReactNode }) {
  const settings = useSettings();
  return (
    <div className="vertical-dock-header">
      <Clock />
      {badge}
      <div className="vertical-controls">
        <Controls withDragHint={false} {...(account ? { account } : {})} />
      </div>
      {settings.showDragHint && (
        <div className="drag-hint-line">
          <Hand size={12} />
          {dragHintText(settings.dockPosition)}
        </div>
      )}
    </div>
  );
}

export function ToolsBlock({ account, badge }: { account?: AccountControls; badge?: ReactNode }) {
  return (
    <div className="dock-tools-block">
      <Clock />
      {badge}
      <div className="dock-tools-grid">
        <Controls withDragHint={false} {...(account ? { account } : {})} />
      </div>
    </div>
  );
}
