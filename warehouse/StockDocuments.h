#pragma once

#include "warehouse/StockDocEditor.h"
#include "warehouse/StockDocQueryList.h"

// The stock transfer (调拨单): goods from one warehouse and attribute to
// another, at a price with a discount; approval checks the stock of the
// warehouse it leaves. 反审核 is not offered.
class Tfrm_jxc_kc_db_zhu : public StockDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_db_zhu(QWidget *owner);
    static StockDocDesc documentDesc();

public slots:
    void Action_mouse_clickExecute() override;

protected:
    static StockLayout layout();
    void buildHeader(QWidget *top) override;
    void afterBuild() override;
    void fillHeaderCombos() override;
    int readHeader(const std::function<QString(const char *)> &t) override;
    QString headerSql() const override;
    QString linesSql() const override;
    QString headerError() const override;
    QString lineError(const std::function<QString(const char *)> &v) const override;
    QString unitField() const override { return QStringLiteral("jy_h_jldw"); }
    QVariantList saveArgs(const SaveIds &ids, const std::function<QString(const char *)> &v) override;
    bool stockShort() override;
    QList<FillRefusal> fillRefusals() const override;
    void fillLine(const PickedGoods &g, const QString &refPrice, bool fromPicker) override;
    void initNewLine() override;
};

// The stock-taking (盘点单): the counted quantity of each goods against the
// book; the difference is booked at the line's price.
class Tfrm_jxc_kc_pd_zhu : public StockDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_pd_zhu(QWidget *owner);
    static StockDocDesc documentDesc();

public slots:
    // The difference: counted minus book, at the price.
    void Action_mouse_clickExecute() override;

protected:
    static StockLayout layout();
    void buildHeader(QWidget *top) override;
    void fillHeaderCombos() override;
    QString headerSql() const override;
    QString linesSql() const override;
    QString headerError() const override;
    QString lineError(const std::function<QString(const char *)> &v) const override;
    QString unitField() const override { return QStringLiteral("h_jldw"); }
    QVariantList saveArgs(const SaveIds &ids, const std::function<QString(const char *)> &v) override;
    QList<FillRefusal> fillRefusals() const override;
    void fillLine(const PickedGoods &g, const QString &refPrice, bool fromPicker) override;
    void initNewLine() override;
};

class Tfrm_jxc_kc_db_select : public StockDocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_db_select(StockDocEditor *editor);
    static DocListDesc listDesc();
};

class Tfrm_jxc_kc_pd_select : public StockDocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_pd_select(StockDocEditor *editor);
    static DocListDesc listDesc();
};
