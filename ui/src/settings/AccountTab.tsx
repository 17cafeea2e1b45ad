// The account tab: the program version with the update button, and the profile with sign-in
// and sign-out.
import { BadgeCheck, Download, LogOut, RefreshCw } from 'lucide-react';
import { t } from '../i18n';
import { Section } from './controls';
import { useObserved, usePanelServices } from './context';
import { Avatar, GoogleMark, Spinner } from './Avatar';

function VersionRow() {
  const { updates } = usePanelServices();
  const state = useObserved(updates);
  const installing = state.progress !== null;
  const status = state.available
    ? t('update.available', { version: state.available.version })
    : state.checkError !== null
      ? t('update.checkFailed', { error: state.checkError })
      : state.checked
        ? t('update.upToDate')
        : null;
  const statusClass = state.available ? 'update-status available' : state.checkError !== null ? 'update-status failed' : 'update-status';
  return (
    <div className="settings-toggle-row account-version-row">
      <div className="settings-row-text">
        <div className="settings-row-title">
          {t('update.version', { version: state.version || '?' })}
          {status && (
            <>
              {' · '}
              <span className={statusClass}>{status}</span>
            </>
          )}
        </div>
      </div>
      {state.available ? (
        <button type="button" className="settings-action-btn primary update-install-btn" disabled={installing} onClick={() => void updates.install()}>
          {installing ? <Spinner /> : <Download size={14} />}
          {installing && state.progress !== null && state.progress >= 0 ? `${state.progress}%` : t('update.button', { version: state.available.version })}
        </button>
      ) : (
        <button type="button" className="settings-action-btn update-check-btn" disabled={state.checking} onClick={() => void updates.check(true)}>
          {state.checking ? <Spinner /> : <RefreshCw size={14} />}
          {t('update.check')}
        </button>
      )}
    </div>
  );
}

function ErrorBox({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <div className="account-error-box" role="alert">
      {error}
    </div>
  );
}

function Profile() {
  const { signIn } = usePanelServices();
  const state = useObserved(signIn);
  const { user } = state;
  if (user) {
    return (
      <>
        <div className="account-profile-card">
          <Avatar user={user} failed={state.avatarFailed} onError={signIn.avatarFailed} className="account-avatar" />
          <div className="account-profile-text">
            <div className="account-name">
              {user.displayName || t('settings.googleUser')}
              {user.emailVerified && (
                <span className="account-verified" title={t('settings.emailVerified')}>
                  <BadgeCheck size={15} />
                </span>
              )}
            </div>
            {user.email && <div className="account-email">{user.email}</div>}
          </div>
          <span className="account-linked-pill">{t('settings.linked')}</span>
        </div>
        <ErrorBox error={state.error} />
        <button type="button" className="settings-action-btn account-sign-out" disabled={state.signingOut} onClick={() => void signIn.signOut()}>
          {state.signingOut ? <Spinner /> : <LogOut size={14} />}
          {state.signingOut ? t('settings.signingOut') : t('settings.signOut')}
        </button>
      </>
    );
  }
  return (
    <>
      <p className="account-sign-in-desc">{t('settings.signInDesc')}</p>
      {!state.configured && <p className="account-not-configured">{t('auth.notConfigured')}</p>}
      <ErrorBox error={state.error} />
      <button
        type="button"
        className="google-sign-in-btn"
        disabled={state.signingIn || !state.configured}
        onClick={() => void signIn.signIn()}
      >
        {state.signingIn ? <Spinner size={16} /> : <GoogleMark />}
        {state.signingIn ? t('settings.connecting') : t('auth.signInGoogle')}
      </button>
    </>
  );
}

export function AccountTab() {
  return (
    <>
      <Section>
        <VersionRow />
      </Section>
      <Section title={t('settings.profile')}>
        <Profile />
      </Section>
    </>
  );
}
