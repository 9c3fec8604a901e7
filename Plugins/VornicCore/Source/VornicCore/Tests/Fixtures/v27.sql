-- A settings database at version 27: enterprise keys still under their older table name.
CREATE TABLE content (guid TEXT NOT NULL, title TEXT NOT NULL, description TEXT, type INTEGER DEFAULT 0, thumb_guid TEXT, publisher_name TEXT,
  created_date TEXT, show_main INTEGER, has_360 TEXT NULL, ref_user TEXT DEFAULT '-1', is_donated INTEGER, is_resharable INTEGER DEFAULT 0,
  has_version INTEGER DEFAULT 0, ref_org TEXT DEFAULT '', video_url TEXT DEFAULT '', store_url TEXT DEFAULT '', platform_type INTEGER DEFAULT 0,
  cloud_offline_enabled INTEGER DEFAULT 0, is_offline INTEGER DEFAULT 0, expiration_date TEXT DEFAULT '', category TEXT NOT NULL,
  shared_from_guid TEXT NULL, shared_from_name TEXT NULL, has_permission INTEGER DEFAULT 0, status INTEGER DEFAULT 0, lesson_guid TEXT DEFAULT '',
  resource_updated_date TEXT NULL, PRIMARY KEY (guid, ref_user, ref_org, category, lesson_guid));
CREATE TABLE thumb (guid TEXT PRIMARY KEY, type TEXT NOT NULL, thumb_size INTEGER, url TEXT);
CREATE TABLE user (guid TEXT PRIMARY KEY, name TEXT NOT NULL, password TEXT NOT NULL, email TEXT, about TEXT, thumb_guid TEXT,
  is_active INTEGER, is_paired INTEGER, device_id TEXT NULL, is_logged_in INTEGER DEFAULT 1, ref_org TEXT DEFAULT '');
CREATE TABLE catalog_items (catalog_guid TEXT NOT NULL, item_guid TEXT NOT NULL, lesson_guid TEXT DEFAULT '', PRIMARY KEY (catalog_guid, item_guid, lesson_guid));
CREATE TABLE item_tags (item_guid TEXT NOT NULL, item_tag TEXT NOT NULL, PRIMARY KEY (item_guid, item_tag));
CREATE TABLE settings (add_model INTEGER DEFAULT 0, contacts INTEGER DEFAULT 0, recent INTEGER DEFAULT 0, shared INTEGER DEFAULT 0,
  public_models INTEGER DEFAULT 0, selected_item INTEGER DEFAULT 0, import_models INTEGER DEFAULT 0, first_run INTEGER DEFAULT 1,
  last_update TEXT, vr_walk INTEGER DEFAULT 0, default_mic TEXT, quality_level INTEGER DEFAULT -1, touchscreen INTEGER DEFAULT 0,
  show_fps INTEGER DEFAULT 0, mobile_shadow INTEGER DEFAULT 0, sort_order INTEGER DEFAULT 0);
CREATE TABLE item_version (guid TEXT PRIMARY KEY, editor_name TEXT NOT NULL, ref_item_guid TEXT NOT NULL, url TEXT NOT NULL, is_saved INTEGER DEFAULT 0);
CREATE TABLE lesson_attempts (content_guid TEXT NOT NULL, user_guid TEXT NOT NULL, remaining_attempts INTEGER DEFAULT -1);
CREATE TABLE branding (org_id TEXT NOT NULL, exp_date TEXT NOT NULL);
CREATE TABLE anchors (anchor_uuid TEXT NOT NULL UNIQUE PRIMARY KEY, anchor_name TEXT NOT NULL);
CREATE TABLE enterprise_keys (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, secret TEXT NOT NULL);
CREATE TABLE encryption_keys (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, secret TEXT NOT NULL);
CREATE TABLE device_attributes (attribute_name TEXT NOT NULL UNIQUE, attribute_value TEXT NOT NULL);
INSERT INTO encryption_keys (name, secret) VALUES ('corp', 'AABB');
INSERT INTO encryption_keys (name, secret) VALUES ('corp', 'CCDD');
INSERT INTO settings (sort_order) VALUES (2);
PRAGMA user_version = 27;
