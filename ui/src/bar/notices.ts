// What kind each notice of the catalogue is: the banner's colour and icon follow it, so an
// available update and a failed one no longer look alike.
export type NoticeKind = 'info' | 'success' | 'warning' | 'error';

const NOTICE_KINDS: Readonly<Record<string, NoticeKind>> = {
  'notice.adminBlocked': 'warning',
  'notice.openFailed': 'error',
  'notice.fullscreenFailed': 'error',
  'notice.viewLocked': 'success',
  'notice.viewUnlocked': 'success',
  'notice.appIgnored': 'success',
  'notice.mergeHint': 'info',
  'notice.mergeHintDown': 'info',
  'notice.mergeHintRight': 'info',
  'notice.mergeHintLeft': 'info',
  'notice.mergeLimit': 'warning',
  'notice.mergeGroupTooBig': 'warning',
  'ctrl.snipFailed': 'error',
  'ctrl.recordFailed': 'error',
  'notice.browserOpened': 'info',
  'notice.signedIn': 'success',
  'notice.signedOut': 'success',
  'fb.cancelled': 'info',
  'update.available': 'info',
  'update.upToDate': 'success',
  'update.downloading': 'info',
  'update.installing': 'info',
  'update.failed': 'error',
  'update.checkFailed': 'error',
};

/** The kind of a catalogue notice; a key outside the catalogue is information. */
export function noticeKind(key: string): NoticeKind {
  return NOTICE_KINDS[key] ?? 'info';
}
