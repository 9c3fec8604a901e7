-- The oldest settings database layout (version 1).
CREATE TABLE item (guid TEXT NOT NULL, title TEXT NOT NULL, description TEXT, type TEXT, thumb_guid TEXT, publisher_name TEXT,
  created_date TEXT, show_main INTEGER, has_360 TEXT, ref_user TEXT DEFAULT '-1', PRIMARY KEY (guid, ref_user));
CREATE TABLE thumb (guid TEXT PRIMARY KEY, type TEXT NOT NULL, url TEXT);
CREATE TABLE user (guid TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT, about TEXT, thumb_guid TEXT, is_active INTEGER, is_paired INTEGER);
CREATE TABLE catalog_items (catalog_guid TEXT NOT NULL, item_guid TEXT NOT NULL, PRIMARY KEY (catalog_guid, item_guid));
CREATE TABLE item_tags (item_guid TEXT NOT NULL, item_tag TEXT NOT NULL, PRIMARY KEY (item_guid, item_tag));
CREATE TABLE model_users (item_guid TEXT NOT NULL, user_guid TEXT NOT NULL, category TEXT NOT NULL, shared_from_guid TEXT,
  shared_from_name TEXT, status INTEGER DEFAULT 0, PRIMARY KEY (item_guid, user_guid));
CREATE TABLE settings (add_model INTEGER DEFAULT 0, contacts INTEGER DEFAULT 0, recent INTEGER DEFAULT 0, shared INTEGER DEFAULT 0,
  public_models INTEGER DEFAULT 0, selected_item INTEGER DEFAULT 0, import_models INTEGER DEFAULT 0, first_run INTEGER DEFAULT 1);
INSERT INTO item VALUES ('pkg1', 'Engine Room', 'A package', 'Package', 'th1', 'Acme', '2020.01.02-03.04.05', 1, 'vrsim', 'u1');
INSERT INTO item VALUES ('cat1', 'Catalog One', '', 'Catalog', '', 'Acme', '2019.05.06-07.08.09', 1, '', '-1');
INSERT INTO thumb VALUES ('th1', 'jpg', 'https://example.invalid/th1.jpg');
INSERT INTO user VALUES ('u1', 'Ada', 'ada@example.invalid', 'about', 'pic', 1, 0);
INSERT INTO catalog_items VALUES ('cat1', 'pkg1');
INSERT INTO item_tags VALUES ('pkg1', 'engine');
INSERT INTO model_users VALUES ('pkg1', 'u1', 'Saved_and_Cloud', NULL, NULL, 0);
INSERT INTO model_users VALUES ('cat1', '-1', 'Vornic', NULL, NULL, 0);
INSERT INTO settings (recent, first_run) VALUES (5, 0);
PRAGMA user_version = 1;
