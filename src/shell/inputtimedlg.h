#pragma once
// Entry of a time of day (template 184 "修改时间") in three fields; the result is hh:mm:ss.
#include "platform/ui/dialog.h"

#include <QString>

class CInputTimeDlg : public CDialog {
public:
    explicit CInputTimeDlg(QWidget* pParent = nullptr);

    // Checks the three fields in order. On success returns true with the time in `strTime`;
    // otherwise false with the first failing check's message (Chinese and English).
    static bool CheckTime(const QString& strHour, const QString& strMinute, const QString& strSecond,
                          QString& strTime, QString& strMsgZh, QString& strMsgEn);

    // The time the fields start at when set before the dialog opens (hh:mm:ss, alone or at the end
    // of a date; otherwise 00:00:00); the result hh:mm:ss.
    QString m_strTime;
    QString m_strHour;
    QString m_strMinute;
    QString m_strSecond;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};
