import { useEffect, useState } from 'react';
import { desktopKind, invoke, type WindowInfo } from './native';
import { text } from './texts';
import './app.css';

export function App() {
  const [windows, setWindows] = useState<WindowInfo[]>([]);
  const [simulated, setSimulated] = useState(false);

  useEffect(() => {
    invoke<WindowInfo[] | null>('get_windows')
      .then((list) => setWindows(list ?? []))
      .catch((error: unknown) => console.error('fetchWindows error:', error));
    desktopKind()
      .then((kind) => setSimulated(kind === 'sim'))
      .catch(() => setSimulated(false));
  }, []);

  return (
    <main className="page">
      {simulated && <div className="sim-badge" data-testid="sim-badge">{text('desktop.simulated')}</div>}
      {windows.length === 0 && <p className="empty">{text('windows.empty')}</p>}
      <ul className="cards">
        {windows.map((win) => (
          <li className="card" key={win.hwnd} data-hwnd={win.hwnd}>
            {win.icon_base64 && <img className="card-icon" src={win.icon_base64} alt="" width={32} height={32} />}
            <div className="card-text">
              <span className="card-title">{win.title}</span>
              <span className="card-process">{win.process_name}</span>
            </div>
          </li>
        ))}
      </ul>
    </main>
  );
}
