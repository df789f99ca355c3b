package com.example.demo;

import android.app.Activity;
import android.os.Bundle;
import android.util.Log;
import android.view.View;
import android.widget.Button;

public class QiDongLei extends Activity {
    private Button rp_button1;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.rg_main_layout);
        rp_button1 = (Button) findViewById(R.id.rg_button1);
        rp_button1.setOnClickListener(new re_OnClick(this));
    }

    void rg_button1_clicked(View view) {
        Log.d("Tessor", "确定");
        rp_button1.setText("已确定");
    }

    static class re_OnClick implements View.OnClickListener {
        private final QiDongLei rd_owner;

        re_OnClick(QiDongLei owner) {
            rd_owner = owner;
        }

        @Override
        public void onClick(View v) {
            rd_owner.rg_button1_clicked(v);
        }
    }
}
