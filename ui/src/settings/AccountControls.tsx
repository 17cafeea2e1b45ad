// The update and account controls of the toolbar, and the bar that shows them.
import type { ReactNode } from 'react';
import { useBarState } from '../bar/context';
import { DockBar } from '../bar/DockBar';
import type { AccountControls, ToolbarControl } from '../bar/Toolbar';
import { t } from '../i18n';
import { useObserved, usePanelServices } from './context';
import { Avatar, Spinner } from './Avatar';
import { accountName } from '../account/identity';
import './account.css';

function useUpdateControl(): ToolbarControl | null {
  const { updates } = usePanelServices();
  const state = useObserved(updates);
  if (!state.available) return null;
  const label = t('update.button', { version: state.available.version });
  const installing = state.progress !== null;
  return {
    title: installing ? t('update.downloading', { percent: Math.max(0, state.progress ?? 0) }) : label,
    label,
    ...(installing ? { classes: 'busy', disabled: true, content: <Spinner /> } : {}),
    onClick: () => void updates.install(),
  };
}

function useAuthControl(): ToolbarControl {
  const { signIn, panel } = usePanelServices();
  const state = useObserved(signIn);
  const bar = useBarState();
  const open = bar.panel === 'settings';
  const classes = [open ? 'active' : '', state.user ? 'signed-in' : ''].filter(Boolean).join(' ');
  const common = classes ? { classes } : {};
  if (state.signingIn) return { ...common, title: t('auth.waiting'), label: t('auth.cancelSignIn'), content: <Spinner />, onClick: () => signIn.cancel() };
  const toggle = () => (panel.isOpen() ? panel.close() : panel.open('account'));
  if (!state.user) return { ...common, title: t('auth.signInGoogle'), onClick: toggle };
  const name = accountName(state.user, t('auth.googleAccount'));
  return {
    ...common,
    title: t('auth.signedInLabel', { name }),
    label: t('auth.accountLabel', { name }),
    content: <Avatar user={state.user} failed={state.avatarFailed} onError={signIn.avatarFailed} className="auth-avatar" />,
    onClick: toggle,
  };
}

/** The dock bar with the update control (while a release is available) and the account control. */
export function AccountDockBar({ badge }: { badge?: ReactNode }) {
  const account: AccountControls = { update: useUpdateControl(), auth: useAuthControl() };
  return <DockBar account={account} badge={badge} />;
}
