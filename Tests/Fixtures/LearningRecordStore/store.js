// The local learning record store of the learning record tests: the xapi-statements service with
// in-memory repositories, listening on 127.0.0.1 only. The port comes from EXPRESS_PORT (0 picks a
// free one); the chosen port is printed as "PORT <n>" once the store listens.
'use strict';
process.env.AUTH_REPO = 'test';
process.env.EVENTS_REPO = 'test';
process.env.MODELS_REPO = 'memory';
process.env.STORAGE_REPO = 'memory';
process.env.WINSTON_CONSOLE_LEVEL = process.env.WINSTON_CONSOLE_LEVEL || 'error';
process.env.EXPRESS_PORT = process.env.EXPRESS_PORT || '0';
const os = require('os');
const path = require('path');
const fs = require('fs');
const logDirectory = path.join(os.tmpdir(), 'vornic-lrs-' + process.pid);
process.env.EXPRESS_MORGAN_DIRECTORY = logDirectory;
// The request log folder goes with the store, however the test ends it.
process.on('exit', () => fs.rmSync(logDirectory, { recursive: true, force: true }));
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => process.exit(0));
}
const net = require('net');
const listen = net.Server.prototype.listen;
net.Server.prototype.listen = function (port, ...rest) {
  const done = rest.find((a) => typeof a === 'function');
  this.once('listening', () => process.stdout.write('PORT ' + this.address().port + '\n'));
  return listen.call(this, Number(port), '127.0.0.1', done);
};
require('xapi-statements/dist/server');
