// Texts of the view that the 276-key language tables do not hold: the development badge of a
// simulated desktop, the loading and the empty strip, the page opened without any native
// channel, a build without the identity project's configuration, a failed update check, and
// the merge hint for the docks whose gesture does not go up (the table's text says "up").
// Kept apart so the main tables keep exactly their 276 keys; looked up by the same
// `t`/`translate` with the same fallback rule.
export const extraEn = {
  'notice.mergeHintDown':
    "{count} cards selected ({apps} apps) · drag one down, or right-click → Open these as a view",
  'notice.mergeHintRight':
    "{count} cards selected ({apps} apps) · drag one to the right, or right-click → Open these as a view",
  'notice.mergeHintLeft':
    "{count} cards selected ({apps} apps) · drag one to the left, or right-click → Open these as a view",
  'update.checkFailed': "Couldn't check for updates: {error}",
  'view.loadingWindows': "Loading windows…",
  'auth.notConfigured': 'Google sign-in is not set up in this build of NimbraDock.',
  'view.simulatedDesktop': 'Simulated desktop',
  'view.noWindows': 'No open windows yet. Open an app and it appears here.',
  'view.noChannelTitle': 'NimbraDock is not connected',
  'view.noChannel':
    'This page found no connection to the NimbraDock program. Open the dock from the program, or start "nimbradock serve" and open the address it prints.',
} as const;

export type ExtraKey = keyof typeof extraEn;
export type ExtraTable = Readonly<Record<ExtraKey, string>>;

const zh: ExtraTable = {
  'notice.mergeHintDown':
    "已选择 {count} 张卡片（{apps} 个应用）· 向下拖动其中一张，或右键单击 → 作为视图打开",
  'notice.mergeHintRight':
    "已选择 {count} 张卡片（{apps} 个应用）· 向右拖动其中一张，或右键单击 → 作为视图打开",
  'notice.mergeHintLeft':
    "已选择 {count} 张卡片（{apps} 个应用）· 向左拖动其中一张，或右键单击 → 作为视图打开",
  'update.checkFailed': "无法检查更新：{error}",
  'view.loadingWindows': "正在加载窗口…",
  'auth.notConfigured': '此版本的 NimbraDock 未配置 Google 登录。',
  'view.simulatedDesktop': '模拟桌面',
  'view.noWindows': '还没有打开的窗口。打开一个应用，它就会出现在这里。',
  'view.noChannelTitle': 'NimbraDock 未连接',
  'view.noChannel': '此页面没有找到与 NimbraDock 程序的连接。请从程序中打开 Dock，或运行 "nimbradock serve" 并打开它显示的地址。',
};
const ja: ExtraTable = {
  'notice.mergeHintDown':
    "{count} 枚のカードを選択中（アプリ {apps} 個）· 1 枚を下にドラッグするか、右クリック → ビューとして開く",
  'notice.mergeHintRight':
    "{count} 枚のカードを選択中（アプリ {apps} 個）· 1 枚を右にドラッグするか、右クリック → ビューとして開く",
  'notice.mergeHintLeft':
    "{count} 枚のカードを選択中（アプリ {apps} 個）· 1 枚を左にドラッグするか、右クリック → ビューとして開く",
  'update.checkFailed': "更新を確認できませんでした: {error}",
  'view.loadingWindows': "ウィンドウを読み込んでいます…",
  'auth.notConfigured': 'この NimbraDock のビルドでは Google サインインが設定されていません。',
  'view.simulatedDesktop': 'シミュレートされたデスクトップ',
  'view.noWindows': '開いているウィンドウはまだありません。アプリを開くとここに表示されます。',
  'view.noChannelTitle': 'NimbraDock に接続されていません',
  'view.noChannel': 'このページは NimbraDock プログラムへの接続を見つけられませんでした。プログラムから Dock を開くか、"nimbradock serve" を起動して表示されたアドレスを開いてください。',
};
const ko: ExtraTable = {
  'notice.mergeHintDown':
    "카드 {count}개 선택됨(앱 {apps}개) · 하나를 아래로 드래그하거나 마우스 오른쪽 클릭 → 뷰로 열기",
  'notice.mergeHintRight':
    "카드 {count}개 선택됨(앱 {apps}개) · 하나를 오른쪽으로 드래그하거나 마우스 오른쪽 클릭 → 뷰로 열기",
  'notice.mergeHintLeft':
    "카드 {count}개 선택됨(앱 {apps}개) · 하나를 왼쪽으로 드래그하거나 마우스 오른쪽 클릭 → 뷰로 열기",
  'update.checkFailed': "업데이트를 확인하지 못했습니다: {error}",
  'view.loadingWindows': "창을 불러오는 중…",
  'auth.notConfigured': '이 NimbraDock 빌드에는 Google 로그인이 설정되어 있지 않습니다.',
  'view.simulatedDesktop': '시뮬레이션 데스크톱',
  'view.noWindows': '아직 열린 창이 없습니다. 앱을 열면 여기에 나타납니다.',
  'view.noChannelTitle': 'NimbraDock에 연결되지 않음',
  'view.noChannel': '이 페이지에서 NimbraDock 프로그램과의 연결을 찾지 못했습니다. 프로그램에서 Dock을 열거나 "nimbradock serve"를 실행한 뒤 표시되는 주소를 여세요.',
};
const es: ExtraTable = {
  'notice.mergeHintDown':
    "{count} tarjetas seleccionadas ({apps} apps) · arrastra una hacia abajo o haz clic derecho → Abrir como vista",
  'notice.mergeHintRight':
    "{count} tarjetas seleccionadas ({apps} apps) · arrastra una hacia la derecha o haz clic derecho → Abrir como vista",
  'notice.mergeHintLeft':
    "{count} tarjetas seleccionadas ({apps} apps) · arrastra una hacia la izquierda o haz clic derecho → Abrir como vista",
  'update.checkFailed': "No se pudo buscar actualizaciones: {error}",
  'view.loadingWindows': "Cargando ventanas…",
  'auth.notConfigured': 'El inicio de sesión con Google no está configurado en esta versión de NimbraDock.',
  'view.simulatedDesktop': 'Escritorio simulado',
  'view.noWindows': 'Aún no hay ventanas abiertas. Abre una app y aparecerá aquí.',
  'view.noChannelTitle': 'NimbraDock no está conectado',
  'view.noChannel': 'Esta página no encontró conexión con el programa NimbraDock. Abre el Dock desde el programa, o inicia "nimbradock serve" y abre la dirección que muestra.',
};
const vi: ExtraTable = {
  'notice.mergeHintDown':
    "Đã chọn {count} thẻ ({apps} ứng dụng) · kéo một thẻ xuống dưới, hoặc nhấp chuột phải → Mở thành khung nhìn",
  'notice.mergeHintRight':
    "Đã chọn {count} thẻ ({apps} ứng dụng) · kéo một thẻ sang phải, hoặc nhấp chuột phải → Mở thành khung nhìn",
  'notice.mergeHintLeft':
    "Đã chọn {count} thẻ ({apps} ứng dụng) · kéo một thẻ sang trái, hoặc nhấp chuột phải → Mở thành khung nhìn",
  'update.checkFailed': "Không kiểm tra được bản cập nhật: {error}",
  'view.loadingWindows': "Đang tải cửa sổ…",
  'auth.notConfigured': 'Bản NimbraDock này chưa được thiết lập đăng nhập Google.',
  'view.simulatedDesktop': 'Màn hình mô phỏng',
  'view.noWindows': 'Chưa có cửa sổ nào đang mở. Mở một ứng dụng và nó sẽ xuất hiện ở đây.',
  'view.noChannelTitle': 'NimbraDock chưa được kết nối',
  'view.noChannel': 'Trang này không tìm thấy kết nối tới chương trình NimbraDock. Hãy mở Dock từ chương trình, hoặc chạy "nimbradock serve" rồi mở địa chỉ mà nó in ra.',
};

export const EXTRA_TABLES = { en: extraEn as ExtraTable, zh, ja, ko, es, vi } as const;
