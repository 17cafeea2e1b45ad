// The signed-in user's picture: the photo (loaded without a referrer), or the initial when
// there is none or it failed to load.
import { LoaderCircle } from 'lucide-react';
import type { IdentityUser } from '../account/identity';
import { accountInitial } from '../account/identity';

export function Avatar({ user, failed, onError, className }: { user: IdentityUser; failed: boolean; onError(): void; className: string }) {
  if (user.photoURL && !failed) return <img className={className} src={user.photoURL} alt="" referrerPolicy="no-referrer" onError={onError} />;
  return (
    <span className={`${className} avatar-initial`} aria-hidden="true">
      {accountInitial(user)}
    </span>
  );
}

export const Spinner = ({ size = 14 }: { size?: number }) => <LoaderCircle size={size} className="spinning" aria-hidden="true" />;

/** The four-colour Google "G" of the sign-in button. */
export function GoogleMark({ size = 16 }: { size?: number }) {
  // Four arcs of one ring and the bar of the G; each arc in one of the mark's colours.
  const ring = (d: string, colour: string) => <path d={d} fill="none" stroke={colour} strokeWidth="4" />;
  return (
    <svg className="google-mark" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      {ring('M20.5 12A8.5 8.5 0 0 1 17.9 18.1', '#4285f4')}
      {ring('M17.9 18.1A8.5 8.5 0 0 1 4.6 16.2', '#34a853')}
      {ring('M4.6 16.2A8.5 8.5 0 0 1 4.6 7.8', '#fbbc05')}
      {ring('M4.6 7.8A8.5 8.5 0 0 1 18.2 6.2', '#ea4335')}
      <path d="M12 12h8.5" fill="none" stroke="#4285f4" strokeWidth="4" />
    </svg>
  );
}
