#pragma once

// The frameless frame of the showroom's dialogs: a custom title bar, an optional resize grip and
// an optional one-pixel border.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The child widgets of the title bar and of the resize grip, built the way a designer form is:
// setupUi makes and lays them out on the given widget, retranslateUi sets their texts.
class Ui_CVornicCustomizedTitleBar
{
public:
	QHBoxLayout* horizontalLayout = nullptr;
	QFrame* horizontalFrame = nullptr;
	QHBoxLayout* horizontalLayout_2 = nullptr;
	QToolButton* closeToolButton = nullptr;
	QLabel* header = nullptr;
	QLabel* label = nullptr;
	QToolButton* infoToolButton = nullptr;

	void setupUi(QWidget* bar);
	void retranslateUi(QWidget* bar);
};

class Ui_CVornicResizeWidget
{
public:
	QHBoxLayout* horizontalLayout = nullptr;
	QFrame* horizontalFrame = nullptr;
	QHBoxLayout* horizontalLayout_2 = nullptr;
	QLabel* resizeLabel = nullptr;

	void setupUi(QWidget* strip);
	void retranslateUi(QWidget* strip);
};

namespace Vornic
{

class CVornicMessage;

class CVornicCustomizedTitleBar : public QWidget
{
	Q_OBJECT
public:
	CVornicCustomizedTitleBar(QWidget* parent, QString title, bool closeButton, bool helpButton, QString titleColor);
	~CVornicCustomizedTitleBar() override;

	void setupHelpButton(QString link);
	void setupInformativeText(QString text);
	void setHeaderTitle(QString title);
	void showHelpButton(bool show);
	void createHelpButton();
	void OnMessage(CVornicMessage& message);

	QToolButton* closeButton() const { return m_form.closeToolButton; }
	QToolButton* infoButton() const { return m_form.infoToolButton; }
	QToolButton* helpButton() const { return m_helpButton; }
	QLabel* header() const { return m_form.header; }
	QLabel* informativeLabel() const { return m_form.label; }

	static const wchar_t* VisibilityMessageName();

signals:
	void actionFinished();

public slots:
	void on_closeToolButton_clicked();
	void on_infoToolButton_clicked();

protected:
	void mousePressEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;

private:
	Ui_CVornicCustomizedTitleBar m_form;
	bool m_dragging = false;
	QString m_helpLink;
	QPoint m_pressOffset;
	QWidget* m_target = nullptr;
	QToolButton* m_helpButton = nullptr;
	int m_messageId = 0;
};

class CVornicResizeWidget : public QWidget
{
	Q_OBJECT
public:
	explicit CVornicResizeWidget(QWidget* parent);
	QLabel* grip() const { return m_form.resizeLabel; }
	bool isResizing() const { return m_resizing; }

protected:
	void mousePressEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;

private:
	Ui_CVornicResizeWidget m_form;
	bool m_resizing = false;
	bool m_pressedOnGrip = false;
	QPoint m_startPosition;
	QWidget* m_target = nullptr;
};

class CVornicCustomizedDialog : public QDialog
{
	Q_OBJECT
public:
	explicit CVornicCustomizedDialog(QWidget* parent = nullptr);

	void SetupVornicDialog(QWidget* widget, QString title, bool border, bool resizeGrip, bool closeButton, bool helpButton,
		QString titleColor);
	void setupHelp(QString link);
	void setupInformativeText(QString text);
	void setDialogTitle(QString title);
	void setShowHelpButton(bool show);
	CVornicCustomizedTitleBar* titleBar() const { return m_titleBar; }
	void hideTitleBar();

private:
	CVornicCustomizedTitleBar* m_titleBar = nullptr;
	QWidget* m_parent = nullptr;
};

} // namespace Vornic
