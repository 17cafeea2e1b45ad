// The notice banner: in the page body outside the bar, placed after layout next to
// the bar, its rectangle sent with set_dock_toast_rect so the native core keeps it clickable.
import { CircleCheck, CircleX, Info, TriangleAlert, X, type LucideIcon } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { t } from '../i18n';
import { useBarState, useServices, useSettings } from './context';
import type { NoticeKind } from './notices';

const KIND_ICONS: Record<NoticeKind, LucideIcon> = { info: Info, success: CircleCheck, warning: TriangleAlert, error: CircleX };

export function NoticeBanner() {
  const { bar } = useServices();
  const state = useBarState();
  const settings = useSettings();
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const notice = state.notice;

  useLayoutEffect(() => {
    const element = ref.current;
    if (!notice || !element) {
      bar.setNoticeSize(null);
      bar.placeNotice();
      return;
    }
    const rect = element.getBoundingClientRect();
    bar.setNoticeSize({ width: rect.width, height: rect.height });
    setPlace(bar.placeNotice());
  }, [bar, notice, settings.dockPosition, settings.dockHeight, settings.dockWidth, settings.toolbarPlacement]);

  if (!notice) return null;
  const Icon = KIND_ICONS[notice.kind];
  // A catalogue notice is translated when drawn, so it follows a language switch while shown.
  const text = notice.key ? t(notice.key, notice.values) : notice.text;
  return (
    <div
      ref={ref}
      className={`dock-notice-banner floating ${notice.kind}`}
      role={notice.kind === 'error' ? 'alert' : 'status'}
      data-kind={notice.kind}
      style={place ? { left: place.left, top: place.top } : { left: -10000, top: -10000 }}
    >
      <Icon className="dock-notice-icon" size={16} aria-hidden="true" />
      <span className="dock-notice-text">{text}</span>
      <button type="button" className="dock-notice-close" title={t('notice.close')} aria-label={t('notice.close')} onClick={bar.hideNotice}>
        <X size={14} />
      </button>
    </div>
  );
}
