"""An HTTPS proxy on the loopback address that ends every CONNECT at the mock itself.

For a CLI that is run without its configuration (so it cannot be pointed at the mock) and would
reach its public hosts: given HTTPS_PROXY=http://127.0.0.1:<port> and this proxy's certificate
authority as a trusted root, every host it asks for is answered by the mock over TLS with a
certificate made for that host. Nothing leaves the machine: the proxy opens no connection but to
the mock's own port.

The certificate authority and the host certificates are made at start-up and on first use with the
`openssl` command, in a folder of the caller's; they are throwaway test keys.

Python 3 standard library only (and the openssl command).
"""
import os
import re
import socket
import ssl
import subprocess
import threading

HOST_NAME = re.compile(r"^[A-Za-z0-9.-]{1,253}$")


class Interceptor:
    def __init__(self, folder, target_port, log):
        self.folder = folder
        self.target_port = target_port
        self.log = log
        self.lock = threading.Lock()
        self.contexts = {}
        os.makedirs(folder, exist_ok=True)
        self.ca_key = os.path.join(folder, "ca.key")
        self.ca_cert = os.path.join(folder, "ca.pem")
        self.openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                     "-keyout", self.ca_key, "-out", self.ca_cert, "-days", "2", "-subj", "/CN=Corvane test proxy CA",
                     "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]

    def openssl(self, *arguments):
        subprocess.run(("openssl",) + arguments, check=True, capture_output=True)

    def context_for(self, host):
        """A TLS server context with a certificate for `host`, signed by the proxy's authority."""
        with self.lock:
            if host not in self.contexts:
                base = os.path.join(self.folder, host)
                with open(base + ".ext", "w") as f:
                    f.write("subjectAltName=DNS:%s\nbasicConstraints=critical,CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n" % host)
                self.openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                             "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + host)
                self.openssl("x509", "-req", "-in", base + ".csr", "-CA", self.ca_cert, "-CAkey", self.ca_key,
                             "-set_serial", str(len(self.contexts) + 2), "-out", base + ".pem", "-days", "2",
                             "-extfile", base + ".ext")
                context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                context.load_cert_chain(base + ".pem", base + ".key")
                context.set_alpn_protocols(["http/1.1"])
                self.contexts[host] = context
            return self.contexts[host]

    def start(self):
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            client, _ = self.listener.accept()
            threading.Thread(target=self.tunnel, args=(client,), daemon=True).start()

    def tunnel(self, client):
        try:
            head = b""
            while b"\r\n\r\n" not in head and len(head) < 65536:
                data = client.recv(4096)
                if not data:
                    return
                head += data
            parts = head.split(b"\r\n", 1)[0].decode("latin-1").split()
            host = parts[1].rsplit(":", 1)[0] if len(parts) == 3 else ""
            if parts[:1] != ["CONNECT"] or not HOST_NAME.match(host):
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                return
            self.log({"proxy": "CONNECT", "host": host})
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            secure = self.context_for(host).wrap_socket(client, server_side=True)
            with secure, socket.create_connection(("127.0.0.1", self.target_port)) as upstream:
                answers = threading.Thread(target=pump, args=(upstream, secure), daemon=True)
                answers.start()
                pump(secure, upstream)
                answers.join()
        except (OSError, ssl.SSLError, subprocess.CalledProcessError) as error:
            self.log({"proxy": "failed", "error": str(error)})
        finally:
            client.close()


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass
