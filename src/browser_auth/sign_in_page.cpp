#include "browser_auth/sign_in_page.h"

#include <array>

namespace nimbradock::browser_auth {
namespace {

// The inserts are written where the template names them, in this order.
constexpr std::string_view kSdkMark = "@@SDK_SCRIPT@@";
constexpr std::string_view kConfigMark = "@@FIREBASE_CONFIG@@";
constexpr std::string_view kStateMark = "@@AUTH_STATE@@";

constexpr std::string_view kTemplate = R"PAGE(<!doctype html>
<html lang="vi">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Đăng nhập Google · NimbraDock</title>
<style>
  * { box-sizing: border-box; }
  html, body { margin: 0; min-height: 100%; }
  body {
    min-height: 100vh; display: flex; align-items: center; justify-content: center; padding: 24px;
    font-family: "Segoe UI Variable", "Segoe UI", system-ui, -apple-system, sans-serif;
    color: #e5e7eb;
    background: radial-gradient(circle at 20% 15%, #1e293b 0%, #0f172a 45%, #020617 100%);
  }
  .card {
    width: 100%; max-width: 420px; padding: 32px 28px; border-radius: 18px;
    background: rgba(15, 23, 42, 0.72); border: 1px solid rgba(255, 255, 255, 0.10);
    box-shadow: 0 24px 60px rgba(0, 0, 0, 0.45);
    backdrop-filter: blur(18px); -webkit-backdrop-filter: blur(18px);
  }
  .badge {
    display: inline-block; padding: 4px 10px; border-radius: 999px; font-size: 12px; font-weight: 600;
    color: #7dd3fc; background: rgba(56, 189, 248, 0.12); border: 1px solid rgba(56, 189, 248, 0.25);
  }
  h1 { margin: 16px 0 8px; font-size: 22px; font-weight: 650; color: #f8fafc; }
  p { margin: 0 0 24px; font-size: 14px; line-height: 1.55; color: #94a3b8; }
  button { font: inherit; cursor: pointer; }
  button:disabled { cursor: default; opacity: 0.7; }
  #loginBtn {
    width: 100%; display: flex; align-items: center; justify-content: center; gap: 10px;
    padding: 12px 16px; border: 0; border-radius: 12px; background: #ffffff; color: #1f2937;
    font-size: 15px; font-weight: 600;
  }
  #loginBtn svg { width: 20px; height: 20px; flex: none; }
  #statusBox { margin-top: 16px; padding: 10px 12px; border-radius: 10px; font-size: 13px; line-height: 1.5; }
  #statusBox.info { color: #bae6fd; background: rgba(56, 189, 248, 0.12); border: 1px solid rgba(56, 189, 248, 0.3); }
  #statusBox.success { color: #bbf7d0; background: rgba(34, 197, 94, 0.12); border: 1px solid rgba(34, 197, 94, 0.3); }
  #statusBox.error { color: #fecaca; background: rgba(239, 68, 68, 0.12); border: 1px solid rgba(239, 68, 68, 0.3); }
  #cancelBtn {
    width: 100%; margin-top: 12px; padding: 10px 16px; border-radius: 12px; font-size: 14px;
    color: #94a3b8; background: transparent; border: 1px solid rgba(255, 255, 255, 0.08);
  }
  #cancelBtn:hover { color: #cbd5e1; background: rgba(255, 255, 255, 0.04); }
</style>
</head>
<body>
<main class="card">
  <span class="badge">NimbraDock · Firebase Auth</span>
  <h1>Đăng nhập bằng Google</h1>
  <p>Chọn tài khoản Google đã đăng nhập sẵn trên trình duyệt của bạn để xác thực
cho NimbraDock.</p>
  <button id="loginBtn" type="button">
    <svg viewBox="0 0 48 48" aria-hidden="true">
      <path fill="#4285F4" d="M45.1 24.5c0-1.6-.1-3.1-.4-4.5H24v8.5h11.8c-.5 2.8-2.1 5.1-4.4 6.7v5.5h7.1c4.2-3.8 6.6-9.5 6.6-16.2z"/>
      <path fill="#34A853" d="M24 46c5.9 0 10.9-2 14.5-5.3l-7.1-5.5c-2 1.3-4.5 2.1-7.4 2.1-5.7 0-10.5-3.8-12.2-9H4.5v5.7C8.1 41.1 15.5 46 24 46z"/>
      <path fill="#FBBC05" d="M11.8 28.3c-.4-1.3-.7-2.8-.7-4.3s.3-3 .7-4.3V14H4.5C3 17 2.2 20.4 2.2 24s.8 7 2.3 10l7.3-5.7z"/>
      <path fill="#EA4335" d="M24 10.7c3.2 0 6.1 1.1 8.4 3.3l6.3-6.3C34.9 4.2 29.9 2 24 2 15.5 2 8.1 6.9 4.5 14l7.3 5.7c1.7-5.2 6.5-9 12.2-9z"/>
    </svg>
    <span id="btnLabel">Tiếp tục với Google</span>
  </button>
  <div id="statusBox" hidden></div>
  <button id="cancelBtn" type="button">Huỷ đăng nhập</button>
</main>
<script>@@SDK_SCRIPT@@</script>
<script type="module">
  const firebaseConfig = @@FIREBASE_CONFIG@@;
  const authState = @@AUTH_STATE@@;
  const { initializeApp, getAuth, GoogleAuthProvider, signInWithPopup } = window.nimbradockAuthSdk;

  const app = initializeApp(firebaseConfig);
  const auth = getAuth(app);
  const provider = new GoogleAuthProvider();
  provider.setCustomParameters({ prompt: "select_account" });

  const loginBtn = document.getElementById("loginBtn");
  const btnLabel = document.getElementById("btnLabel");
  const statusBox = document.getElementById("statusBox");
  const cancelBtn = document.getElementById("cancelBtn");

  function showStatus(text, kind) {
    statusBox.textContent = text;
    statusBox.className = kind;
    statusBox.hidden = false;
  }

  function messageFor(error) {
    switch (error && error.code) {
      case "auth/popup-closed-by-user":
      case "auth/cancelled-popup-request":
        return "Bạn đã đóng cửa sổ chọn tài khoản Google. Hãy bấm lại nếu muốn tiếp tục.";
      case "auth/popup-blocked":
        return "Trình duyệt đã chặn popup. Vui lòng cho phép popup cho localhost rồi thử lại.";
      case "auth/operation-not-allowed":
        return "Đăng nhập Google chưa được bật trong Firebase Console (Authentication > Sign-in method).";
      case "auth/unauthorized-domain":
        return 'Domain "localhost" chưa được phép trong Firebase Console (Authentication > Settings > Authorized domains).';
      case "auth/network-request-failed":
        return "Lỗi kết nối mạng tới Firebase. Vui lòng kiểm tra internet.";
      default:
        return (error && error.message) || "Đăng nhập thất bại. Vui lòng thử lại.";
    }
  }

  function postJson(path, body) {
    return fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
  }

  loginBtn.addEventListener("click", async () => {
    loginBtn.disabled = true;
    btnLabel.textContent = "Đang xác thực với Google...";
    showStatus("Vui lòng chọn tài khoản Google trong cửa sổ vừa mở...", "info");
    try {
      const result = await signInWithPopup(auth, provider);
      const credential = GoogleAuthProvider.credentialFromResult(result);
      const idToken = (credential && credential.idToken) || null;
      const accessToken = (credential && credential.accessToken) || null;
      if (!idToken && !accessToken) throw new Error("Không nhận được Google token từ Firebase.");
      const answer = await postJson("/callback", {
        state: authState,
        idToken,
        accessToken,
        email: result.user.email || null,
        displayName: result.user.displayName || null,
      });
      if (!answer.ok) throw new Error("Không gửi được kết quả về NimbraDock.");
      btnLabel.textContent = "Đăng nhập thành công";
      cancelBtn.hidden = true;
      showStatus("Đăng nhập thành công! Bạn có thể đóng tab này và quay lại NimbraDock.", "success");
      setTimeout(() => window.close(), 900);
    } catch (error) {
      loginBtn.disabled = false;
      btnLabel.textContent = "Tiếp tục với Google";
      showStatus(messageFor(error), "error");
    }
  });

  cancelBtn.addEventListener("click", async () => {
    try {
      await postJson("/cancel", { state: authState });
    } catch (_) {
      // The dock may already have stopped listening; the page still closes.
    }
    showStatus("Đã huỷ đăng nhập. Bạn có thể đóng tab này.", "info");
    loginBtn.disabled = true;
    cancelBtn.hidden = true;
    setTimeout(() => window.close(), 400);
  });
</script>
</body>
</html>
)PAGE";

} // namespace

std::string script_safe_json(const nlohmann::ordered_json& value)
{
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string safe;
    safe.reserve(text.size());
    // These characters only occur inside JSON strings, where a \u escape means the same.
    for (const char c : text) {
        switch (c) {
        case '<':
            safe.append("\\u003c");
            break;
        case '>':
            safe.append("\\u003e");
            break;
        case '&':
            safe.append("\\u0026");
            break;
        default:
            safe.push_back(c);
        }
    }
    return safe;
}

std::string build_sign_in_page(const FirebaseWebConfig& config, std::string_view state, std::string_view sdk_script)
{
    const std::array<std::pair<std::string_view, std::string>, 3> inserts = { {
        { kSdkMark, std::string(sdk_script) },
        { kConfigMark, script_safe_json(to_json(config)) },
        { kStateMark, script_safe_json(nlohmann::ordered_json(std::string(state))) },
    } };
    std::string page;
    page.reserve(kTemplate.size() + sdk_script.size() + 1024);
    std::string_view rest = kTemplate;
    for (const auto& [mark, text] : inserts) {
        const std::size_t at = rest.find(mark);
        page.append(rest.substr(0, at)).append(text);
        rest.remove_prefix(at + mark.size());
    }
    page.append(rest);
    return page;
}

} // namespace nimbradock::browser_auth
