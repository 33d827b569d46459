#!/usr/bin/python3
"""The web view of morfeta --serve in a real browser: headless Chromium
driven through WebDriver, the server started on a free port for each case.

    web_in_browser.py MORFETA_BINARY CASE

Exits 0 when the case passes, 1 when it fails and 77 (a skip for ctest)
when Chromium, its driver or the Selenium bindings are not installed.
"""
import html
import http.server
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SOURCE = pathlib.Path(__file__).resolve().parents[3]
TRIAL = SOURCE / "examples"
SKIP = 77


def skip(reason):
    # Told as the other tests tell a skip, for scripts/report-skipped-tests.
    print(f"{__file__}: Skipped\n{reason}\n\n[  SKIPPED ] {' '.join(sys.argv[2:])}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    skip("chromium or chromium-driver is not installed")


def stored_record(text):
    """A record as stored: the text in code page 437, blank-filled, CR LF."""
    return text.encode("cp437").ljust(72, b" ")[:72] + b"\r\n"


def write_archive(directory, notes, name="PROVA"):
    directory = pathlib.Path(directory)
    (directory / "DESCRIVE.MRF").write_bytes(
        f"{name}\r\n {len(notes)} \r\n\r\nConfiguraPIC\r\n".encode("ascii"))
    (directory / f"{name}.MRF").write_bytes(b"".join(stored_record(n.upper()) for n in notes))


def copy_trial(directory):
    for name in ("DESCRIVE.MRF", "RIVISTE.MRF"):
        shutil.copy(TRIAL / name, directory)


class Server:
    """morfeta DIR --serve ADDRESS ..., its address read from its first line."""

    def __init__(self, binary, directory, *options, address="0"):
        self.process = subprocess.Popen(
            [binary, str(directory), "--serve", address, "--quiet", *options],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("http"):
            raise AssertionError("the server did not start: " + self.process.stderr.read())
        self.port = int(line.rsplit(":", 1)[1].strip("/"))
        self.url = f"http://127.0.0.1:{self.port}/"

    def stop(self):
        self.process.terminate()
        status = self.process.wait(timeout=10)
        assert status == 0, f"the server ended with {status}: {self.process.stderr.read()}"


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1024,900",
                     "--user-data-dir=" + tempfile.mkdtemp(prefix="morfeta-chromium-")):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def found_count(driver):
    text = driver.find_element(By.CSS_SELECTOR, "p.conteggio").text
    match = re.fullmatch(r"Records trovati n\. (\d+)", text)
    assert match, text
    return int(match.group(1))


def submitted(driver, element, keys):
    """Types `keys` into `element` and waits for the page they send to."""
    page = driver.find_element(By.TAG_NAME, "html")
    element.send_keys(keys)

    def left(_):
        # The driver tells an element of a page left behind either as stale
        # or, while the next page loads, as a node of another document.
        try:
            page.is_enabled()
            return False
        except WebDriverException:
            return True

    WebDriverWait(driver, 10).until(left)


def search(driver, expression):
    field = driver.find_element(By.ID, "q")
    field.clear()
    submitted(driver, field, expression + Keys.ENTER)


def command_count(binary, directory, expressions):
    arguments = [binary, str(directory), "--count"]
    for expression in expressions:
        arguments += ["--search", expression]
    return int(subprocess.run(arguments, capture_output=True, text=True).stdout)


def notes_shown(driver):
    return [item.text for item in driver.find_elements(By.CSS_SELECTOR, "ol.note li")]


class FullScreen:
    """The full screen of morfeta in tmux, 80 by 25."""

    def __init__(self, binary, directory):
        self.directory = tempfile.mkdtemp(prefix="morfeta-tmux-")
        self.socket = os.path.join(self.directory, "socket")
        self.configuration = os.path.join(self.directory, "tmux.conf")
        with open(self.configuration, "w") as configuration:
            configuration.write("set -g status off\nset -g default-terminal tmux-256color\n")
        environment = ["-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8", "-e", "TERM=tmux-256color"]
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", str(directory),
                  *environment, "--", binary)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.configuration, *arguments],
                              capture_output=True, text=True, check=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def wait_for(self, text, timeout=10):
        deadline = time.monotonic() + timeout
        while text not in self.screen():
            assert time.monotonic() < deadline, f"{text!r} never shown:\n{self.screen()}"
            time.sleep(0.02)

    def type(self, text):
        self.tmux("send-keys", "-l", "--", text)

    def press(self, key):
        self.tmux("send-keys", key)

    def insert(self, note):
        """Past the credits into the insertion; the note typed, confirmed,
        and the insertion left, which writes the count."""
        self.wait_for("Ortavi")
        self.press("Space")
        self.wait_for("Inserimento")
        self.press("Enter")
        self.wait_for("INSERIMENTO")
        self.type(note)
        self.press("Enter")
        self.wait_for("Confermi ?")
        self.type("s")
        time.sleep(0.05)
        self.press("Enter")
        self.wait_for("Fine Programma")

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.directory, ignore_errors=True)


def help_page_searches(binary, work):
    """The help page's searches give the counts the full screen gives."""
    copy_trial(work)
    server = Server(binary, work)
    driver = browser()
    try:
        driver.get(server.url)
        for chain, expected in ((["OLIVETTI-AND-80386"], 7),
                                (["PORTATIL-OR-TRASPORTABIL", "#NOT-OLIVETTI"], 10),
                                (["PROGRAMMAZIONE ASSISTITA"], 4)):
            for expression in chain:
                search(driver, expression)
            assert found_count(driver) == expected, (chain, found_count(driver))
            assert command_count(binary, work, chain) == expected
            assert len(notes_shown(driver)) == expected
        shown = notes_shown(driver)[0]
        assert re.match(r"\d{4} ", shown), shown
    finally:
        driver.quit()
        server.stop()


def refine_and_back(binary, work):
    """# refines the result shown, the chain stays in the address, and the
    back button goes back to the result before."""
    copy_trial(work)
    server = Server(binary, work)
    driver = browser()
    try:
        driver.get(server.url)
        search(driver, "PORTATIL-OR-TRASPORTABIL")
        assert found_count(driver) == 14
        search(driver, "#NOT-OLIVETTI")
        assert found_count(driver) == 10
        query = urllib.parse.urlsplit(driver.current_url).query
        assert query == "q=PORTATIL-OR-TRASPORTABIL&q=%23NOT-OLIVETTI", query
        driver.back()
        WebDriverWait(driver, 10).until(lambda d: found_count(d) == 14)
        assert driver.find_element(By.ID, "q").get_attribute("value") == "PORTATIL-OR-TRASPORTABIL"
        driver.forward()
        WebDriverWait(driver, 10).until(lambda d: found_count(d) == 10)
        # A bookmark of the chain gives the same page.
        driver.get(server.url + "?" + query)
        assert found_count(driver) == 10
    finally:
        driver.quit()
        server.stop()


def paging(binary, work):
    """100 notes a page, with the range and the links to the others."""
    write_archive(work, [f"NOTA {k}" for k in range(1, 251)])
    server = Server(binary, work)
    driver = browser()
    try:
        driver.get(server.url)
        search(driver, "NOTA")
        assert found_count(driver) == 250
        assert len(notes_shown(driver)) == 100 and notes_shown(driver)[0] == "0001 NOTA 1"
        for first, last, count in ((101, 200, 100), (201, 250, 50)):
            driver.find_element(By.CSS_SELECTOR, "a[rel=next]").click()
            WebDriverWait(driver, 10).until(
                lambda d: d.find_element(By.CSS_SELECTOR, "nav.pagine span").text ==
                f"{first}–{last} di 250")
            assert len(notes_shown(driver)) == count
            assert notes_shown(driver)[0] == f"{first:04d} NOTA {first}"
        assert not driver.find_elements(By.CSS_SELECTOR, "a[rel=next]")
        driver.find_element(By.CSS_SELECTOR, "a[rel=prev]").click()
        WebDriverWait(driver, 10).until(
            lambda d: d.find_element(By.CSS_SELECTOR, "nav.pagine span").text == "101–200 di 250")
    finally:
        driver.quit()
        server.stop()


def hostile_note(binary, work):
    """Notes that look like markup show as text and run no script."""
    hostile = ["<script>alert(1)</script>", "<img src=x onerror=alert(2)>",
               "\"><svg onload=alert(3)>", "' onmouseover='alert(4)"]
    write_archive(work, hostile)
    server = Server(binary, work)
    driver = browser()
    try:
        for address in (server.url + "?q=ALERT", server.url + "nota/1", server.url + "note",
                        server.url + "?q=" + urllib.parse.quote("<script>alert(5)</script>")):
            driver.get(address)
            try:
                text = driver.switch_to.alert.text
                raise AssertionError(f"an alert ran on {address}: {text}")
            except NoAlertPresentException:
                pass
        driver.get(server.url + "?q=ALERT")
        assert notes_shown(driver) == [f"{k:04d} {note.upper()}" for k, note in
                                       enumerate(hostile, 1)], notes_shown(driver)
        assert not driver.find_elements(By.CSS_SELECTOR, "main img, main svg, main script")
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        assert not errors, errors
    finally:
        driver.quit()
        server.stop()


def login_off_loopback(binary, work):
    """Off loopback every page needs the password; any user name will do."""
    write_archive(work, ["UNO", "DUE"])
    password = pathlib.Path(work) / "password"
    password.write_text("segreta\n")
    password.chmod(0o600)
    server = Server(binary, work, "--password-file", str(password), address="0.0.0.0:0")
    driver = browser()
    try:
        # Headless, the browser has no one to ask for the password: it
        # shows nothing of the archive.
        driver.get(server.url + "?q=DUE")
        assert "DUE" not in driver.page_source.replace("?q=DUE", "")
        assert not driver.find_elements(By.CSS_SELECTOR, "p.conteggio")
        driver.get(f"http://chiunque:sbagliata@127.0.0.1:{server.port}/?q=DUE")
        assert not driver.find_elements(By.CSS_SELECTOR, "p.conteggio")
        driver.get(f"http://chiunque:segreta@127.0.0.1:{server.port}/?q=DUE")
        assert found_count(driver) == 1
    finally:
        driver.quit()
        server.stop()


class OtherSite(http.server.BaseHTTPRequestHandler):
    """Another site's page whose form posts a note to the archive."""
    target = ""

    def do_GET(self):
        page = (f'<form id="f" method="post" action="{html.escape(self.target)}">'
                '<input name="nota" value="DA UN ALTRO SITO">'
                '<input name="token" value="indovinato"></form>'
                '<script>document.getElementById("f").submit()</script>')
        body = page.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def cross_origin_post(binary, work):
    """A form of another site that posts to the archive is refused."""
    write_archive(work, ["UNO"])
    before = (pathlib.Path(work) / "PROVA.MRF").read_bytes()
    server = Server(binary, work, "--allow-write")
    OtherSite.target = server.url + "inserisci"
    other = http.server.ThreadingHTTPServer(("127.0.0.1", 0), OtherSite)
    threading.Thread(target=other.serve_forever, daemon=True).start()
    driver = browser()
    try:
        driver.get(f"http://localhost:{other.server_address[1]}/")
        WebDriverWait(driver, 10).until(lambda d: d.current_url.startswith(server.url))
        assert "rifiutata" in driver.page_source, driver.page_source
        assert (pathlib.Path(work) / "PROVA.MRF").read_bytes() == before
    finally:
        driver.quit()
        other.shutdown()
        server.stop()


def insert_and_update(binary, work):
    """An insertion and an update from the browser reach the record file
    byte for byte as the full screen and the update write them."""
    note = "nuova nota dal browser in città"
    web = pathlib.Path(work) / "web"
    screen = pathlib.Path(work) / "screen"
    for directory in (web, screen):
        directory.mkdir()
        copy_trial(directory)
    full_screen = FullScreen(binary, screen)
    try:
        full_screen.insert(note)
    finally:
        full_screen.close()
    server = Server(binary, web, "--allow-write")
    driver = browser()
    try:
        driver.get(server.url + "inserisci")
        submitted(driver, driver.find_element(By.NAME, "nota"), note + Keys.ENTER)
        assert "/nota/" in driver.current_url, driver.current_url
        for name in ("DESCRIVE.MRF", "RIVISTE.MRF"):
            assert (web / name).read_bytes() == (screen / name).read_bytes(), name
        number = driver.current_url.rsplit("/", 1)[1]
        assert int(number) == (web / "RIVISTE.MRF").stat().st_size // 74, driver.current_url
        field = driver.find_element(By.CSS_SELECTOR, "form.nota input[name=nota]")
        field.clear()
        submitted(driver, field, "corretta" + Keys.ENTER)
        assert "CORRETTA" in driver.page_source
    finally:
        driver.quit()
        server.stop()
    subprocess.run([binary, str(screen), "--set", number, "corretta"], check=True,
                   capture_output=True)
    for name in ("DESCRIVE.MRF", "RIVISTE.MRF"):
        assert (web / name).read_bytes() == (screen / name).read_bytes(), name


def full_screen_insertion(binary, work):
    """The server sees a note that the full screen inserts while it runs."""
    copy_trial(work)
    server = Server(binary, work)
    driver = browser()
    try:
        driver.get(server.url + "?q=ZIBALDONE")
        assert found_count(driver) == 0
        full_screen = FullScreen(binary, work)
        try:
            full_screen.insert("zibaldone di pensieri")
        finally:
            full_screen.close()
        driver.refresh()
        assert found_count(driver) == 1
        last = (pathlib.Path(work) / "RIVISTE.MRF").stat().st_size // 74
        assert notes_shown(driver) == [f"{last:04d} ZIBALDONE DI PENSIERI"], notes_shown(driver)
    finally:
        driver.quit()
        server.stop()


def screenshots(binary, work):
    """The search page at a phone's width and a desktop's, for docs/."""
    copy_trial(work)
    server = Server(binary, work)
    driver = browser()
    target = pathlib.Path(os.environ.get("MORFETA_SCREENSHOTS", work))
    try:
        for name, width, height in (("web-phone.png", 360, 740), ("web-desktop.png", 1024, 700)):
            driver.set_window_size(width, height)
            driver.get(server.url + "?q=PORTATIL-OR-TRASPORTABIL&q=%23NOT-OLIVETTI")
            driver.save_screenshot(str(target / name))
    finally:
        driver.quit()
        server.stop()


CASES = {
    "HelpPageSearches": help_page_searches,
    "RefineAndBack": refine_and_back,
    "Paging": paging,
    "HostileNote": hostile_note,
    "LoginOffLoopback": login_off_loopback,
    "CrossOriginPost": cross_origin_post,
    "InsertAndUpdate": insert_and_update,
    "FullScreenInsertion": full_screen_insertion,
    "Screenshots": screenshots,
}

if __name__ == "__main__":
    binary, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="morfeta-web-") as work:
        CASES[case](binary, work)
    print("PASSED " + case)
