// Checks xAPI statements with the xapi-validation library: reads a JSON array of statements from the
// file named by the first argument, prints each statement's problems and exits 1 when any has one.
'use strict';
const fs = require('fs');
const validate = require('@learninglocker/xapi-validation').default;
const statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
let failed = false;
statements.forEach((statement, index) => {
  // The library answers with a list of warnings (empty when the statement is valid).
  const warnings = validate(statement);
  if (warnings.length > 0) {
    failed = true;
    const shown = warnings.map((w) => w.path.join('.') + ': ' + w.name);
    process.stdout.write('statement ' + index + ': ' + shown.join('; ') + '\n');
  }
});
process.exit(failed ? 1 : 0);
