/*
 * Fills in an nginx configuration template and returns it as text; nothing is written or started
 * here.
 */
#include "static_nginx.h"

#include <unistd.h>

namespace orvy::bench {

QString staticNginxConfig(const QString &work, quint16 port, const QString &root, int workers,
                          const QString &types)
{
    // One worker gives master_process off and no user line; four workers started as root give on
    // and "user root;".
    const bool master = workers > 1;
    // "daemon off" keeps nginx in the foreground, so the process started is the one to stop.
    return QStringLiteral(R"(daemon off;
master_process %4;
worker_processes %5;
%6
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  keepalive_timeout 60;
  client_body_temp_path %1/body;
  proxy_temp_path %1/proxy;
  fastcgi_temp_path %1/fastcgi;
  uwsgi_temp_path %1/uwsgi;
  scgi_temp_path %1/scgi;
  types { %7 }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:%2;
    root %3;
  }
}
)")
        .arg(work)
        .arg(port)
        .arg(root)
        .arg(master ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(workers)
        .arg(master && ::geteuid() == 0 ? QStringLiteral("user root;") : QString())
        .arg(types);
}

} // namespace orvy::bench
