#pragma once

// Advanced tooltips: a rich popup with title, shortcut, description, preview and icon links,
// the table that maps object names to their content, and the tool button that shows them.

#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QMovie;
class QTimer;
class QVBoxLayout;

namespace VornicCustomizedUI
{

struct SAdvancedTooltipContentInfo
{
	SAdvancedTooltipContentInfo() = default;
	SAdvancedTooltipContentInfo(const QString& name, const QString& description, const QString& imagePath,
		const QString& documentationLink, const QString& tutorialLink, const QString& youtubeLink, const QString& academyLink,
		const QString& blogLink, const QString& scriptingApiLink, const QString& webpageLink);

	// Puts the campaign query in front of the link's bookmark, or at its end.
	void ConcatenateSourceIdentifierStringToURL(QString& url) const;
	static const QString& SourceIdentifier();

	QString m_name;
	QString m_description;
	QString m_imagePath;
	QString m_documentationLink;
	QString m_tutorialLink;
	QString m_youtubeLink;
	QString m_academyLink;
	QString m_blogLink;
	QString m_scriptingApiLink;
	QString m_webpageLink;
};

class CVornicTooltipWidget : public QWidget
{
	Q_OBJECT
public:
	static constexpr int kHideAfterBuiltMs = 2000;
	static constexpr int kHideAfterLeaveMs = 500;

	CVornicTooltipWidget(const SAdvancedTooltipContentInfo& content, const QString& shortcut, QWidget* anchor);
	~CVornicTooltipWidget() override;

	static void performDisplayingAdvancedTooltip(const SAdvancedTooltipContentInfo& content, const QString& shortcut, QWidget* anchor,
		const QPoint& point);
	static CVornicTooltipWidget* instance() { return m_instance; }
	static void repositonTooltipPoint(QPoint& point, int width, int height);
	void showAppropriateVisualImmersiveArrow(const QPoint& point);
	void createExternalLabelLink(const QString& objectName, const QString& toolTip, const QString& link, const QString& iconPath);

private slots:
	void onTimerTimedout();

protected:
	void enterEvent(QEnterEvent* event) override;
	void leaveEvent(QEvent* event) override;
	void closeEvent(QCloseEvent* event) override;
	void showEvent(QShowEvent* event) override;
	void hideEvent(QHideEvent* event) override;

private:
	static CVornicTooltipWidget* m_instance;
	QMovie* m_movie = nullptr;
	bool m_hasLinks = false;
	QTimer* m_timer = nullptr;
	QLabel* m_labelLeft = nullptr;
	QLabel* m_labelRight = nullptr;
	QVBoxLayout* m_body = nullptr;
	QHBoxLayout* m_links = nullptr;
};

class CVornicTooltipContentMapper
{
public:
	static bool displayAdvancedTooltip(const QObject* object, QWidget* anchor, const QPoint& point);
	static bool isAdvancedTooltipEnabled() { return m_enabledAdvancedTooltip; }
	static void enableAdvancedTooltip(bool enable);
	static void initializeTooltipsContentMap();
	static void propagateHelpButtonsVisibiltyMessage(bool visible);
	static const QMap<QStringList, SAdvancedTooltipContentInfo>& contentMap() { return m_objectNameToTooltipContentMap; }
	// The table's rows in their fixed order, with the help-book links of the designated edition
	// or of every other edition.
	static QList<QPair<QStringList, SAdvancedTooltipContentInfo>> tooltipsContent(bool designatedEdition);
	// The edition's short product name is that of the designated edition.
	static bool isDesignatedEdition();

private:
	static bool m_enabledAdvancedTooltip;
	static QMap<QStringList, SAdvancedTooltipContentInfo> m_objectNameToTooltipContentMap;
};

class CVornicToolButton : public QToolButton
{
	Q_OBJECT
public:
	enum enumButtonMode
	{
		eButtonMode_TooltipOnHover = 0,
		eButtonMode_TooltipOnClick = 1,
	};

	CVornicToolButton(QWidget* parent, bool advancedTooltip, enumButtonMode mode);
	void SetupAdvancedTooltip(const QString& objectName, enumButtonMode mode);
	bool event(QEvent* e) override;

private:
	bool m_advancedTooltip = false;
	enumButtonMode m_buttonMode = eButtonMode_TooltipOnHover;
};

} // namespace VornicCustomizedUI
