// The sign-in page's own script. It is inlined in the page and allowed there by its hash, so
// it carries no per-attempt value: the state and the configuration come from the body's data
// attributes. The identity SDK (inlined before it) loads the provider's own script from its
// host when the sign-in starts.
const { initializeApp, getAuth, GoogleAuthProvider, signInWithPopup } = window.nimbradockAuthSdk;
const firebaseConfig = JSON.parse(document.body.dataset.config);
const authState = document.body.dataset.state;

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

// Same-origin requests carry the cookie the page came with: the server takes an answer only
// with that cookie and the state, and a callback only as JSON.
function postJson(path, body) {
  return fetch(path, {
    method: "POST",
    credentials: "same-origin",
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
