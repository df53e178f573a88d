"""The update check against a release server on 127.0.0.1: the silent check at launch asks
about a newer release (No opens nothing), and Check for Update reports the latest version."""
import http.server, threading
import fhui

answers = [b"9.9,9999", b"6.0,601\n"]
served = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        served.append(self.path)
        body = answers.pop(0) if self.path == "/release/release.info" and answers else b""
        self.send_response(200 if body else 404)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
origin = "http://127.0.0.1:%d" % server.server_address[1]


def windows(s):
    app = s.app_node()
    return [app.getChildAtIndex(i).name for i in range(app.childCount)] if app else []


def body(s):
    frame = fhui.main_frame(s)
    fhui.wait_for("the question at launch", lambda: "Newer Verson Exists !!" in windows(s), timeout=20)
    s.key("Escape")
    fhui.wait_for("the question answered", lambda: "Newer Verson Exists !!" not in windows(s))

    item = fhui.wait_for("Check for Update", lambda: next(iter(
        s.walk(frame, lambda n: n.name == "Check for Update...")), None))
    item.queryAction().doAction(0)
    fhui.wait_for("the latest-version box", lambda: "Latest Version" in windows(s), timeout=20)
    s.key("Return")
    fhui.wait_for("the box closed", lambda: "Latest Version" not in windows(s))
    # Two checks, and no product page: No opened nothing.
    assert served == ["/release/release.info", "/release/release.info"], served
    s.key("ctrl+q")
    assert s.wait_exit(20) == 0
    server.shutdown()


fhui.run_case(body, store={"_skipCheckAndShowAdPanel": True, "_updateServer": origin,
                           "_productPage": origin + "/product"})
