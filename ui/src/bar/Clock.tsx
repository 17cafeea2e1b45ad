// The clock: HH:MM:SS and YYYY-MM-DD, redrawn at each whole second.
import { useEffect, useState } from 'react';

const two = (n: number) => String(n).padStart(2, '0');

export function clockTexts(date: Date): { time: string; date: string } {
  return {
    time: `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`,
    date: `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`,
  };
}

/** The delay to the next whole second, plus 5 ms. */
export const nextTickDelay = (now: number): number => 1000 - (now % 1000) + 5;

export function Clock({ className = '' }: { className?: string }) {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const tick = () => {
      setNow(new Date());
      timer = setTimeout(tick, nextTickDelay(Date.now()));
    };
    timer = setTimeout(tick, nextTickDelay(Date.now()));
    return () => clearTimeout(timer);
  }, []);
  const texts = clockTexts(now);
  return (
    <div className={`dock-clock ${className}`.trim()}>
      <span className="clock-time">{texts.time}</span>
      <span className="clock-date">{texts.date}</span>
    </div>
  );
}
